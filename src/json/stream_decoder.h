#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/document_builder.h"
#include "json/events.h"
#include "json/stream_binder.h"
#include "util/error.h"

namespace lumetra::json {

// How the top of a text is read in one pass: a record, or a list whose elements are handed over
// one by one (`list`; the decoder never calls its Start).
struct StreamRoot {
  std::string type_name;
  const RecordBinding* record = nullptr;
  const ListBinding* list = nullptr;
};

enum class StreamOutcome { kDone, kNeedsDocument };

// Reads `text` in one pass into `root`. A syntax fault is returned as the error; a type
// mismatch is returned in `mismatch`. kNeedsDocument: the text must be read from a document.
StreamOutcome DecodeStream(std::string_view text, const StreamRoot& root, MaybeError& fault,
                           MaybeError& mismatch);

// Reads records in one pass, straight from the parser's events into the fields their member
// lists bound (StreamBinder). Gives up (needs_document) where only a document can settle a
// member.
class StreamDecoder : public EventSink {
 public:
  explicit StreamDecoder(const StreamRoot& root);

  void Null() override;
  void Bool(bool value) override;
  void Int(std::int64_t value) override;
  void Uint(std::uint64_t value) override;
  void Double(double value) override;
  void String(std::string_view value) override;
  void Key(std::string_view key) override;
  void StartObject() override;
  void EndObject() override;
  void StartArray() override;
  void EndArray() override;

  bool needs_document() const { return needs_document_; }
  const MaybeError& mismatch() const { return mismatch_; }

 private:
  friend class StreamBinder;

  enum class Event : std::uint8_t { kNull, kBool, kInt, kUint, kDouble, kString, kObject, kArray };
  struct Scalar {
    explicit Scalar(Event kind) : event(kind) {}
    Event event;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsigned_integer = 0;
    double number = 0;
    std::string_view text;
  };
  enum class FrameKind : std::uint8_t { kRecord, kRecordList, kTexts, kDocument, kSkip, kRootList };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct Frame {
    Frame(StreamDecoder& decoder, BindingSlots& slots) : binder(decoder, slots) {}
    FrameKind kind = FrameKind::kSkip;
    StreamBinder binder;         // kRecord: the record's fields
    int pending = -1;            // kRecord: the field of the next value (-1: none)
    std::uint64_t assigned = 0;  // kRecord: fields given a member so far
    std::vector<std::pair<std::size_t, Error>> errors;  // kRecord: first error of each field
    MaybeError first_error;                             // lists: the first error of their items
    std::size_t field = kNone;                          // the parent's field this frame fills
    const ListBinding* list = nullptr;                  // kRecordList, kRootList: the list
    std::vector<std::string>* texts = nullptr;          // kTexts: the list
    std::size_t depth = 0;                              // kSkip, kDocument: open containers
    std::size_t name_parent = kNone;  // the frame whose type name this one's extends
    std::string_view name_key;        // "" : the same name as name_parent's
    std::size_t slots_below = 0;      // the binding slots taken before this frame
  };
  struct MemberValue;  // reads one member's value into its target, by the target's type

  void NeedDocument() { needs_document_ = stop = true; }

  static std::string_view KindOf(Event event);
  void Route(const Scalar& value);
  void InRecord(Frame& frame, std::size_t index, const Scalar& value);
  void InList(std::size_t index, const Scalar& value);  // kRecordList, kRootList
  void InTexts(std::size_t index, const Scalar& value);
  void AtRoot(const Scalar& value);
  void End();

  Frame& Push(FrameKind kind, std::size_t field, std::size_t name_parent,
              std::string_view name_key);
  void Pop();
  void SkipIfContainer(const Scalar& value);
  void StartDocument(Json& target, bool numbers_as_doubles, const Scalar& value);
  void Forward(const Scalar& value);

  std::string TypeName(std::size_t index) const;
  static std::string NotAnObject(std::string_view kind, const std::string& type_name);
  void FieldError(std::size_t index, std::size_t field, Error error);
  void Mismatch(std::size_t index, std::size_t field, std::string_view kind,
                std::string_view wanted);
  void ChildError(std::size_t child, const Error& error);

  const StreamRoot& root_;
  BindingSlots slots_;
  std::vector<Frame> frames_;  // frames_[0, top_) are open; the rest wait for reuse
  std::size_t top_ = 0;
  bool root_seen_ = false;
  bool needs_document_ = false;
  MaybeError mismatch_;
  Json scratch_;
  DocumentBuilder builder_{scratch_, false};
};

}  // namespace lumetra::json
