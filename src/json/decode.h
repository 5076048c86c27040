#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/list_sink.h"
#include "json/parse.h"
#include "json/record_reader.h"
#include "json/stream_binder.h"
#include "json/stream_decoder.h"
#include "util/error.h"

namespace lumetra::json {

// Decoding JSON texts into records. A record lists its members once:
//
//   template <class Visitor, class Self>
//   static void Members(Visitor& visitor, Self& self) {
//     visitor.Field("name", self.name).Record("owner", self.owner).List("items", self.items);
//   }
//
// and each road reads the list with its own visitor, chosen at compile time: StreamBinder binds
// the members for the one-pass read straight from the text, RecordReader reads them from a
// parsed document. (`Self` may be const, for a writer that reads the same list.)
//
// A member is found by its key, exactly first and otherwise ignoring letter case; unknown members
// are ignored; a missing member or a null leaves the field as it was. A member of the wrong type
// leaves its field as it was and records an error; only the first such error (in the order of the
// record's fields) is kept, and decoding goes on with the others.
//
// Records are read in one pass over the text, straight into their fields. Decoding falls back to
// a document when the pass cannot settle a member alone: a key given twice (or in two letter
// cases) in one object, or a record whose member list takes a RecordReader only (it looks
// members up with Find).

namespace internal {

template <class T>
MaybeError DecodeFromDocument(const Json& document, const std::string& type_name, T& out) {
  RecordReader reader(document, type_name);
  T::Members(reader, out);
  return reader.error();
}

template <class T>
MaybeError EachFromDocument(const Json& document, const std::string& type_name,
                            const std::function<void(T&&)>& each) {
  if (document.is_null()) return std::nullopt;
  if (!document.is_array()) {
    return Error("cannot decode " + std::string(KindName(document)) + " into a list of " +
                 type_name);
  }
  MaybeError first;
  for (const Json& item : document) {
    RecordReader reader(item, type_name);
    T element{};
    T::Members(reader, element);
    if (!first && reader.error()) first = reader.error();
    each(std::move(element));
  }
  return first;
}

}  // namespace internal

// What decoding a whole JSON text into a record gave.
struct Decoded {
  MaybeError fault;     // the text is not JSON: the record is untouched
  MaybeError mismatch;  // the first type mismatch: what decoded beside it is kept
};

// Decodes a whole JSON text into `out`, keeping what decoded beside the first type mismatch.
// A syntax error leaves `out` untouched. A list handed over (ListSink) starts again from its
// first element when the text must be read again from a document.
template <class T>
Decoded DecodeRecordInto(std::string_view text, std::string type_name, T& out) {
  T record = out;
  const RecordOf<T> binding(record);
  StreamRoot root;
  root.type_name = std::move(type_name);
  root.record = &binding;
  Decoded decoded;
  if (DecodeStream(text, root, decoded.fault, decoded.mismatch) == StreamOutcome::kNeedsDocument) {
    Result<Json> document = Parse(text);
    if (!document) return {document.error(), std::nullopt};
    return {std::nullopt, internal::DecodeFromDocument(*document, root.type_name, out)};
  }
  if (decoded.fault) return decoded;
  out = std::move(record);
  return decoded;
}

// DecodeRecordInto with one error: the syntax error or else the first type mismatch.
template <class T>
MaybeError DecodeRecordPartial(std::string_view text, std::string type_name, T& out) {
  Decoded decoded = DecodeRecordInto(text, std::move(type_name), out);
  return decoded.fault ? std::move(decoded.fault) : std::move(decoded.mismatch);
}

// Decodes a whole JSON text into one record. A syntax error or a type mismatch fails.
template <class T>
Result<T> DecodeRecord(std::string_view text, std::string type_name) {
  T out{};
  if (MaybeError error = DecodeRecordPartial(text, std::move(type_name), out)) return *error;
  return out;
}

// Decodes a JSON array of records (null gives none), handing each record to `each` as soon as
// it is read, so that a long list is never held whole. On an error the records handed over so
// far are to be dropped. `restart` is called when reading must start again from the first
// record (the text is read again from a document): drop what was handed over.
template <class T>
MaybeError DecodeEach(std::string_view text, std::string type_name,
                      const std::function<void(T&&)>& each, const std::function<void()>& restart) {
  ListSink<T> elements;
  elements.each = each;
  const SinkOf<T> binding(elements);
  StreamRoot root;
  root.type_name = std::move(type_name);
  root.list = &binding;
  MaybeError fault, mismatch;
  if (DecodeStream(text, root, fault, mismatch) == StreamOutcome::kNeedsDocument) {
    restart();
    Result<Json> document = Parse(text);
    if (!document) return document.error();
    return internal::EachFromDocument<T>(*document, root.type_name, each);
  }
  if (fault) return fault;
  return mismatch;
}

// Decodes a JSON array of records (null gives an empty list).
template <class T>
Result<std::vector<T>> DecodeList(std::string_view text, std::string type_name) {
  std::vector<T> out;
  MaybeError error = DecodeEach<T>(
      text, std::move(type_name), [&out](T&& element) { out.push_back(std::move(element)); },
      [&out] { out.clear(); });
  if (error) return *error;
  return out;
}

}  // namespace lumetra::json
