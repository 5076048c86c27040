#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/parse.h"
#include "util/error.h"

namespace lumetra::json {

class StreamDecoder;

// The elements of a list member handed over one by one, each as soon as it is read, so that a
// long list is never held whole (RecordReader::List). `restart` is called each time the list
// starts being read, before its first element: a second call means that reading started again
// from the first element (see RecordReader), so what was handed over is to be dropped. Each
// element is handed over with what decoded, a type mismatch in it included (the error rules are
// those of a list held whole). A decoding that ends on a syntax error (see DecodeRecordInto)
// leaves what was handed over to be dropped too.
template <class T>
struct ListSink {
  std::function<void(T&&)> each;  // unset: the elements are read and dropped
  std::function<void()> restart;
  T element{};  // the element being read
};

// Fills the fields of one record from one JSON object. A member is found by its key, exactly
// first and otherwise ignoring letter case; unknown members are ignored; a missing member or a
// null leaves the field as it was. A member of the wrong type leaves its field as it was and
// records an error; only the first such error (in the order of the record's fields) is kept, and
// decoding goes on with the others.
//
// A record type T declares   void Decode(RecordReader& reader);   calling Field/Record/... on
// each of its members, so DecodeRecord<T> and DecodeList<T> can build it.
//
// Records are read in one pass over the text, straight into their fields. A reader built on a
// document (the constructor below) reads that document instead; decoding falls back to one
// when the pass cannot settle a member alone: a key given twice (or in two letter cases) in one
// object, or a record that looks members up with Find.
class RecordReader {
 public:
  // `type_name` names the record in error messages. `value` that is not an object (and not null)
  // records an error at once.
  RecordReader(const Json& value, std::string type_name);

  RecordReader& Field(std::string_view key, std::string& out);
  RecordReader& Field(std::string_view key, bool& out);
  RecordReader& Field(std::string_view key, double& out);
  RecordReader& Field(std::string_view key, std::int64_t& out);  // an integral number in range
  RecordReader& Field(std::string_view key, std::int32_t& out);  // an integral number in range
  RecordReader& Field(std::string_view key, std::optional<std::int64_t>& out);  // null: empty
  RecordReader& Field(std::string_view key, std::vector<std::string>& out);
  RecordReader& Field(std::string_view key, std::optional<std::vector<std::string>>& out);
  RecordReader& Field(std::string_view key, Json& out);  // any value, kept as it is
  // An object kept with every number as a double; another kind (not null) leaves `out` as it
  // was and records "cannot decode <kind> into field <field_name> of type object".
  RecordReader& GenericObject(std::string_view key, Json& out, std::string_view field_name);

  template <class T>
  RecordReader& Record(std::string_view key, T& out) {
    if (stream_ != nullptr) return Bind(key, Kind::kRecord, &out, &DescribeAs<T>);
    if (const Json* member = Find(key); member != nullptr && !member->is_null()) {
      RecordReader nested(*member, TypeNameOf(key));
      out.Decode(nested);
      Keep(nested.error());
    }
    return *this;
  }

  template <class T>
  RecordReader& List(std::string_view key, std::vector<T>& out) {
    if (stream_ != nullptr) {
      return Bind(key, Kind::kList, &out, &DescribeAs<T>, &AppendTo<T>, &ClearList<T>);
    }
    if (const Json* member = Find(key); member != nullptr && !member->is_null()) {
      if (!member->is_array()) {
        Mismatch(key, *member, "array");
        return *this;
      }
      out.clear();
      for (const Json& item : *member) {
        RecordReader nested(item, TypeNameOf(key));
        T element{};
        element.Decode(nested);
        Keep(nested.error());
        out.push_back(std::move(element));
      }
    }
    return *this;
  }

  // The same list handed over element by element (see ListSink): a missing member, a null or
  // a member that is not an array hands over nothing.
  template <class T>
  RecordReader& List(std::string_view key, ListSink<T>& out) {
    if (stream_ != nullptr) {
      return Bind(key, Kind::kList, &out, &DescribeAs<T>, &NextIn<T>, &RestartSink<T>,
                  &DeliverFrom<T>);
    }
    if (const Json* member = Find(key); member != nullptr && !member->is_null()) {
      if (!member->is_array()) {
        Mismatch(key, *member, "array");
        return *this;
      }
      if (out.restart) out.restart();
      for (const Json& item : *member) {
        RecordReader nested(item, TypeNameOf(key));
        out.element = T{};
        out.element.Decode(nested);
        Keep(nested.error());
        if (out.each) out.each(std::move(out.element));
      }
    }
    return *this;
  }

  // The member's value (exact key first, then ignoring case), or nullptr. Only a reader built on
  // a document can look members up; in the one-pass read the record is read from a document.
  const Json* Find(std::string_view key) const;

  const MaybeError& error() const { return error_; }
  void Keep(const MaybeError& error);

 private:
  friend class StreamDecoder;

  enum class Kind {
    kText,
    kBool,
    kDouble,
    kInt64,
    kInt32,
    kOptionalInt64,
    kTexts,
    kOptionalTexts,
    kJson,
    kGenericObject,
    kRecord,
    kList,
  };
  using Describe = void (*)(RecordReader&, void*);
  using Append = void* (*)(void*);
  using Clear = void (*)(void*);
  using Deliver = void (*)(void*);
  struct Binding {
    std::string_view key;
    Kind kind;
    void* target;
    Describe describe = nullptr;  // records and lists of records: the element's Decode
    Append append = nullptr;      // lists of records: a new element at the end
    Clear clear = nullptr;        // lists of records: empties the list
    Deliver deliver = nullptr;    // lists handed over: hands the element read over
    std::string_view field_name;  // kGenericObject: the name in its message
  };

  template <class T>
  static void DescribeAs(RecordReader& reader, void* target) {
    static_cast<T*>(target)->Decode(reader);
  }
  template <class T>
  static void* AppendTo(void* list) {
    return &static_cast<std::vector<T>*>(list)->emplace_back();
  }
  template <class T>
  static void ClearList(void* list) {
    static_cast<std::vector<T>*>(list)->clear();
  }
  template <class T>
  static void* NextIn(void* sink) {
    auto* list = static_cast<ListSink<T>*>(sink);
    list->element = T{};
    return &list->element;
  }
  template <class T>
  static void RestartSink(void* sink) {
    auto* list = static_cast<ListSink<T>*>(sink);
    if (list->restart) list->restart();
  }
  template <class T>
  static void DeliverFrom(void* sink) {
    auto* list = static_cast<ListSink<T>*>(sink);
    if (list->each) list->each(std::move(list->element));
  }

  // A reader that collects the record's fields for the one-pass read.
  explicit RecordReader(StreamDecoder& stream);
  RecordReader& Bind(std::string_view key, Kind kind, void* target, Describe describe = nullptr,
                     Append append = nullptr, Clear clear = nullptr, Deliver deliver = nullptr);

  void Mismatch(std::string_view key, const Json& member, std::string_view wanted);
  std::string TypeNameOf(std::string_view key) const;

  const Json* value_ = nullptr;
  std::string type_name_;
  MaybeError error_;
  StreamDecoder* stream_ = nullptr;
  std::vector<Binding> bindings_;
};

// The JSON type name used in messages: "string", "number", "bool", "array", "object", "null".
std::string_view KindName(const Json& value);

// How the top of a text is read in one pass (see DecodeRecord, DecodeEach).
struct StreamRoot {
  bool list = false;
  std::string type_name;
  // A record: where it goes and its Decode. A list: a fresh element to fill, handed over by
  // `deliver` once read.
  void* record = nullptr;
  void (*describe)(RecordReader&, void*) = nullptr;
  std::function<void*()> next_element;
  std::function<void()> deliver;
};

enum class StreamOutcome { kDone, kNeedsDocument };

// Reads `text` in one pass into `root`. A syntax fault is returned as the error; a type
// mismatch is returned in `mismatch`. kNeedsDocument: the text must be read from a document.
StreamOutcome DecodeStream(std::string_view text, StreamRoot& root, MaybeError& fault,
                           MaybeError& mismatch);

namespace internal {

template <class T>
MaybeError DecodeFromDocument(const Json& document, const std::string& type_name, T& out) {
  RecordReader reader(document, type_name);
  out.Decode(reader);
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
    element.Decode(reader);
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
// A syntax error leaves `out` untouched.
template <class T>
Decoded DecodeRecordInto(std::string_view text, std::string type_name, T& out) {
  T record = out;
  StreamRoot root;
  root.type_name = std::move(type_name);
  root.record = &record;
  root.describe = [](RecordReader& reader, void* target) {
    static_cast<T*>(target)->Decode(reader);
  };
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
// record (see RecordReader): drop what was handed over.
template <class T>
MaybeError DecodeEach(std::string_view text, std::string type_name,
                      const std::function<void(T&&)>& each, const std::function<void()>& restart) {
  T element{};
  StreamRoot root;
  root.list = true;
  root.type_name = std::move(type_name);
  root.describe = [](RecordReader& reader, void* target) {
    static_cast<T*>(target)->Decode(reader);
  };
  root.next_element = [&element]() -> void* {
    element = T{};
    return &element;
  };
  root.deliver = [&element, &each] { each(std::move(element)); };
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
