/*
 * Fills bound record fields while the text is still being parsed, using a stack of frames that
 * follows the containers open at that point. Scalars and opening containers go through Route,
 * which lets the top frame's kind decide what happens; closing ones go through End, which pops the
 * frame and passes an error up to its parent. Key comes before each value in a record and leaves
 * the chosen binding in the frame. A value of the wrong type does not stop the read: its error is
 * noted, its contents are skipped and reading goes on. Giving up sets a flag that DecodeStream
 * checks before it reports a mismatch.
 */
#include "json/stream_decoder.h"

#include <limits>
#include <optional>
#include <variant>

namespace lumetra::json {
namespace {

// The letter-case rule of member keys: ASCII letters only, as everywhere in the program.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

template <class Int>
bool FitsSigned(std::int64_t value) {
  return value >= std::numeric_limits<Int>::min() && value <= std::numeric_limits<Int>::max();
}

// Compared as unsigned: cast to signed first, 18446744073709551615 would become -1 and seem to
// fit. For int32, 2147483647 passes and 2147483648 does not.
template <class Int>
bool FitsUnsigned(std::uint64_t value) {
  return value <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max());
}

}  // namespace

// --- the binder ---------------------------------------------------------------------------

bool StreamBinder::KeysApartIgnoringCase() const {
  // Compares each pair once. Bind keeps at most 64 bindings, so this is at most 2016 comparisons.
  // Two identical keys also count as not apart.
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (SameIgnoringCase(bindings_[i].key, bindings_[j].key)) return false;
    }
  }
  return true;
}

// Sets the sink's stop flag, which the parser looks at after an event. The event in progress still
// runs to its end, so the frames must stay consistent after this call.
void StreamBinder::NeedDocument() {
  decoder_->NeedDocument();
}

// --- the decoder ----------------------------------------------------------------------------

StreamDecoder::StreamDecoder(const StreamRoot& root) : root_(root) {
  // Room for 32 open frames before the vector has to move them. Deeper texts still work, so a
  // Frame reference must not be used after a Push.
  frames_.reserve(32);
}

std::string_view StreamDecoder::KindOf(Event event) {
  switch (event) {
    case Event::kNull:
      return "null";
    case Event::kBool:
      return "bool";
    case Event::kInt:
    case Event::kUint:
    case Event::kDouble:
      return "number";
    case Event::kString:
      return "string";
    case Event::kObject:
      return "object";
    case Event::kArray:
      return "array";
  }
  return "value";
}

// An opening container travels as a Scalar too, with nothing but its event set, so that one Route
// serves every kind of value.
void StreamDecoder::Null() {
  Route(Scalar(Event::kNull));
}
void StreamDecoder::Bool(bool value) {
  Scalar scalar(Event::kBool);
  scalar.boolean = value;
  Route(scalar);
}
void StreamDecoder::Int(std::int64_t value) {
  Scalar scalar(Event::kInt);
  scalar.integer = value;
  Route(scalar);
}
void StreamDecoder::Uint(std::uint64_t value) {
  Scalar scalar(Event::kUint);
  scalar.unsigned_integer = value;
  Route(scalar);
}
void StreamDecoder::Double(double value) {
  Scalar scalar(Event::kDouble);
  scalar.number = value;
  Route(scalar);
}
// The text is a view, and TextReader reuses the buffer behind it for the next string with escapes.
// A target must copy it during this call.
void StreamDecoder::String(std::string_view value) {
  Scalar scalar(Event::kString);
  scalar.text = value;
  Route(scalar);
}
void StreamDecoder::StartObject() {
  Route(Scalar(Event::kObject));
}
void StreamDecoder::StartArray() {
  Route(Scalar(Event::kArray));
}
void StreamDecoder::EndObject() {
  End();
}
void StreamDecoder::EndArray() {
  End();
}

// A key arrives inside an object, and every object read has a frame or is counted in one, so the
// stack is not empty here.
void StreamDecoder::Key(std::string_view key) {
  Frame& frame = frames_[top_ - 1];
  if (frame.kind == FrameKind::kDocument) {
    builder_.Key(key);
    return;
  }
  if (frame.kind != FrameKind::kRecord) return;  // inside a skipped object
  const std::vector<MemberBinding>& bindings = frame.binder.bindings_;
  int found = -1;
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    if (bindings[i].key == key) {
      found = static_cast<int>(i);
      break;
    }
  }
  // The letter-case pass runs when no exact key was found: "ID" then finds a member bound as "id".
  // BindMembers gives up on records whose keys differ only in case, so the first match is the sole
  // one.
  if (found < 0) {
    for (std::size_t i = 0; i < bindings.size(); ++i) {
      if (SameIgnoringCase(bindings[i].key, key)) {
        found = static_cast<int>(i);
        break;
      }
    }
  }
  if (found >= 0) {
    // Bind stops at 64 members, so `found` is at most 63 and the shift stays within the mask.
    const std::uint64_t bit = std::uint64_t{1} << found;
    // A second member for one field: which one counts depends on all of them.
    if ((frame.assigned & bit) != 0) NeedDocument();
    // Marked at the key, before its value is known. A null or mismatched value counts as well:
    // {"id":null,"ID":2} goes to a document.
    frame.assigned |= bit;
  }
  // An unknown key stores -1, which makes InRecord skip the value that follows.
  frame.pending = found;
}

// Takes a waiting frame where there is one, so its vectors keep their capacity, and resets each
// field because the last use left its values there. The reference returned holds until the next
// Push.
StreamDecoder::Frame& StreamDecoder::Push(FrameKind kind, std::size_t field,
                                          std::size_t name_parent, std::string_view name_key) {
  if (top_ == frames_.size()) frames_.emplace_back(*this, slots_);
  Frame& frame = frames_[top_++];
  frame.kind = kind;
  frame.binder.bindings_.clear();
  frame.pending = -1;
  frame.assigned = 0;
  frame.errors.clear();
  frame.first_error.reset();
  frame.field = field;
  frame.list = nullptr;
  frame.texts = nullptr;
  frame.depth = 0;
  frame.name_parent = name_parent;
  frame.name_key = name_key;
  // Noted before the caller binds members, so that Pop returns just what this frame took. The
  // binding that opened the frame lies below the mark, in its parent's share, and stays usable.
  frame.slots_below = slots_.used();
  return frame;
}

// The frame is closed but not cleared: ChildError still reads its `field` afterwards. Its contents
// last until a Push takes it again.
void StreamDecoder::Pop() {
  slots_.GiveBack(frames_[--top_].slots_below);
}

// One frame covers the whole subtree by counting its open containers: [[1]] takes depth through 1,
// 2, 1 and 0. A scalar is over already and needs no frame.
void StreamDecoder::SkipIfContainer(const Scalar& value) {
  if (value.event != Event::kObject && value.event != Event::kArray) return;
  Push(FrameKind::kSkip, kNone, kNone, {}).depth = 1;
}

// One builder is enough, since a document frame takes every event up to its own end and no second
// document can start inside it. The opening event is forwarded here, hence the depth of 1.
void StreamDecoder::StartDocument(Json& target, bool numbers_as_doubles, const Scalar& value) {
  builder_.Reset(target, numbers_as_doubles);
  Forward(value);
  if (value.event == Event::kObject || value.event == Event::kArray) {
    Push(FrameKind::kDocument, kNone, kNone, {}).depth = 1;
  }
}

void StreamDecoder::Forward(const Scalar& value) {
  switch (value.event) {
    case Event::kNull:
      builder_.Null();
      return;
    case Event::kBool:
      builder_.Bool(value.boolean);
      return;
    case Event::kInt:
      builder_.Int(value.integer);
      return;
    case Event::kUint:
      builder_.Uint(value.unsigned_integer);
      return;
    case Event::kDouble:
      builder_.Double(value.number);
      return;
    case Event::kString:
      builder_.String(value.text);
      return;
    case Event::kObject:
      builder_.StartObject();
      return;
    case Event::kArray:
      builder_.StartArray();
      return;
  }
}

void StreamDecoder::Route(const Scalar& value) {
  if (top_ == 0) {
    AtRoot(value);
    return;
  }
  const std::size_t index = top_ - 1;
  Frame& frame = frames_[index];
  switch (frame.kind) {
    case FrameKind::kDocument:
      Forward(value);
      if (value.event == Event::kObject || value.event == Event::kArray) ++frame.depth;
      return;
    case FrameKind::kSkip:
      if (value.event == Event::kObject || value.event == Event::kArray) ++frame.depth;
      return;
    case FrameKind::kRecord:
      InRecord(frame, index, value);
      return;
    case FrameKind::kRecordList:
    case FrameKind::kRootList:
      InList(index, value);
      return;
    case FrameKind::kTexts:
      InTexts(index, value);
      return;
  }
}

void StreamDecoder::AtRoot(const Scalar& value) {
  // The stack is empty again once the root has closed, so the flag is what tells a first value
  // from a later one.
  if (root_seen_) return;
  root_seen_ = true;
  // A null root leaves the target untouched and is no mismatch.
  if (value.event == Event::kNull) return;
  if (root_.list != nullptr) {
    if (value.event == Event::kArray) {
      Push(FrameKind::kRootList, kNone, kNone, {}).list = root_.list;
      return;
    }
    mismatch_ = Error("cannot decode " + std::string(KindOf(value.event)) + " into a list of " +
                      root_.type_name);
    SkipIfContainer(value);
    return;
  }
  if (value.event == Event::kObject) {
    // Without a list, the root must have a record. Binding takes slots but pushes no frame, so the
    // binder reference stays valid throughout the call.
    root_.record->Bind(Push(FrameKind::kRecord, kNone, kNone, {}).binder);
    return;
  }
  mismatch_ = Error(NotAnObject(KindOf(value.event), root_.type_name));
  SkipIfContainer(value);
}

// One member's value, read into its target by the target's type. Returns false when the value
// does not fit the member (its error noted): the caller skips it.
struct StreamDecoder::MemberValue {
  StreamDecoder& decoder;
  std::size_t index;  // the record's frame
  std::size_t field;
  const MemberBinding& binding;
  const Scalar& value;

  Event event() const { return value.event; }
  bool number() const {
    return event() == Event::kInt || event() == Event::kUint || event() == Event::kDouble;
  }
  // Returns false so that a caller can note the error and refuse the value in one statement.
  bool Mismatch(std::string_view wanted) const {
    decoder.Mismatch(index, field, KindOf(event()), wanted);
    return false;
  }
  // TextReader sends 5 as unsigned and -5 as signed, so both are tried. It sends 3.0, 1e2 and
  // integers beyond 64 bits as doubles, which no integer field accepts.
  template <class Int>
  std::optional<Int> Integral() const {
    if (event() == Event::kInt && FitsSigned<Int>(value.integer)) {
      return static_cast<Int>(value.integer);
    }
    if (event() == Event::kUint && FitsUnsigned<Int>(value.unsigned_integer)) {
      return static_cast<Int>(value.unsigned_integer);
    }
    return std::nullopt;
  }
  bool Texts(std::vector<std::string>& texts) const {
    // The frame carries the record's field, so that InTexts can charge a bad element to it. It has
    // no type name of its own.
    decoder.Push(FrameKind::kTexts, field, kNone, {}).texts = &texts;
    return true;
  }

  // A null leaves the field as it was, but where the field holds null itself.
  bool operator()(std::string* out) const {
    if (event() == Event::kNull) return true;
    if (event() != Event::kString) return Mismatch("string");
    out->assign(value.text);
    return true;
  }
  bool operator()(bool* out) const {
    if (event() == Event::kNull) return true;
    if (event() != Event::kBool) return Mismatch("bool");
    *out = value.boolean;
    return true;
  }
  bool operator()(double* out) const {
    if (event() == Event::kNull) return true;
    if (!number()) return Mismatch("float64");
    // An integer beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    if (event() == Event::kInt) *out = static_cast<double>(value.integer);
    if (event() == Event::kUint) *out = static_cast<double>(value.unsigned_integer);
    if (event() == Event::kDouble) *out = value.number;
    return true;
  }
  bool operator()(std::int64_t* out) const {
    if (event() == Event::kNull) return true;
    std::optional<std::int64_t> n = Integral<std::int64_t>();
    if (!n) return Mismatch("int64");
    *out = *n;
    return true;
  }
  bool operator()(std::int32_t* out) const {
    if (event() == Event::kNull) return true;
    std::optional<std::int32_t> n = Integral<std::int32_t>();
    if (!n) return Mismatch("int32");
    *out = *n;
    return true;
  }
  bool operator()(std::optional<std::int64_t>* out) const {
    if (event() == Event::kNull) {
      out->reset();
      return true;
    }
    std::optional<std::int64_t> n = Integral<std::int64_t>();
    if (!n) return Mismatch("int64");
    *out = *n;
    return true;
  }
  bool operator()(std::vector<std::string>* out) const {
    if (event() == Event::kNull) return true;
    if (event() != Event::kArray) return Mismatch("[]string");
    // Cleared once an array is known to open: a null or a mismatch keeps the old texts, while []
    // leaves an empty list.
    out->clear();
    return Texts(*out);
  }
  bool operator()(std::optional<std::vector<std::string>>* out) const {
    if (event() == Event::kNull) {
      out->reset();
      return true;
    }
    if (event() != Event::kArray) return Mismatch("[]string");
    // Makes a new empty list before any element, so [] gives a present, empty list where null
    // gives none. The frame's pointer into it stays good, as a second member for this field would
    // end the read.
    return Texts(out->emplace());
  }
  bool operator()(const DocumentTarget& target) const {
    if (target.generic_object) {
      // A generic object keeps its old value on null, whereas a plain document field becomes null
      // itself.
      if (event() == Event::kNull) return true;
      if (event() != Event::kObject) {
        decoder.FieldError(index, field,
                           Error("cannot decode " + std::string(KindOf(event())) + " into field " +
                                 std::string(binding.field_name) + " of type object"));
        return false;
      }
    } else if (event() == Event::kNull) {
      *target.out = nullptr;
      return true;
    }
    decoder.StartDocument(*target.out, target.generic_object, value);
    return true;
  }
  bool operator()(const RecordBinding* record) const {
    if (event() == Event::kNull) return true;
    if (event() != Event::kObject) {
      // The name passed holds a dot, so NotAnObject picks its wording for a field.
      decoder.FieldError(index, field,
                         Error(NotAnObject(KindOf(event()), decoder.TypeName(index) + "." +
                                                                std::string(binding.key))));
      return false;
    }
    // The new frame's name extends this record's by the key. `record` points into a slot, which
    // does not move when the frames do.
    record->Bind(decoder.Push(FrameKind::kRecord, field, index, binding.key).binder);
    return true;
  }
  bool operator()(const ListBinding* list) const {
    if (event() == Event::kNull) return true;
    if (event() != Event::kArray) return Mismatch("array");
    // Reached for an array alone: after a null or a mismatch the list still holds what it had.
    list->Start();
    decoder.Push(FrameKind::kRecordList, field, index, binding.key).list = list;
    return true;
  }
};

void StreamDecoder::InRecord(Frame& frame, std::size_t index, const Scalar& value) {
  const int pending = frame.pending;
  // Cleared before the value is read, so that one key serves one value.
  frame.pending = -1;
  if (pending < 0) {
    SkipIfContainer(value);
    return;
  }
  const auto field = static_cast<std::size_t>(pending);
  // A copy: reading the value may push a frame, which may move the frames.
  const MemberBinding binding = frame.binder.bindings_[field];
  // False means that the error is noted and no frame was pushed. A container must then be skipped,
  // or its contents would be taken for this record's members.
  if (!std::visit(MemberValue{*this, index, field, binding, value}, binding.target)) {
    SkipIfContainer(value);
  }
}

void StreamDecoder::InList(std::size_t index, const Scalar& value) {
  const ListBinding& list = *frames_[index].list;
  // Every value makes an element, whatever its kind, so positions are kept: [null, 5, {}] gives
  // three, the first two with default contents. The bindings point into the newest element and
  // hold because no other is added until its frame closes.
  list.Next();
  if (value.event == Event::kObject) {
    list.Bind(Push(FrameKind::kRecord, kNone, index, {}).binder);
    return;
  }
  // Later bad elements add nothing: one error stands for the whole list.
  if (value.event != Event::kNull && !frames_[index].first_error) {
    frames_[index].first_error = Error(NotAnObject(KindOf(value.event), TypeName(index)));
  }
  // Null and mismatched elements are complete at once. An object is delivered by End, when its
  // members have been read.
  list.Deliver();
  SkipIfContainer(value);
}

void StreamDecoder::InTexts(std::size_t index, const Scalar& value) {
  std::vector<std::string>& texts = *frames_[index].texts;
  if (value.event == Event::kString) {
    texts.emplace_back(value.text);
    return;
  }
  // An empty text keeps the place of an element that is no string: ["a", null, 3] gives "a", ""
  // and "", with an error for the 3 alone.
  texts.emplace_back();
  if (value.event != Event::kNull) {
    // A texts frame is pushed only by a record's member, so the frame just below is that record.
    Mismatch(index - 1, frames_[index].field, KindOf(value.event), "string");
  }
  SkipIfContainer(value);
}

void StreamDecoder::End() {
  const std::size_t index = top_ - 1;
  Frame& frame = frames_[index];
  switch (frame.kind) {
    case FrameKind::kDocument:
      if (frame.depth > 0) builder_.EndObject();  // EndObject and EndArray both close the top
      // Inner containers only lower the count; the frame goes when the value that opened it
      // closes.
      if (--frame.depth > 0) return;
      Pop();
      return;
    case FrameKind::kSkip:
      if (--frame.depth > 0) return;
      Pop();
      return;
    case FrameKind::kTexts:
      // Nothing to pass up: InTexts has already noted its errors in the record.
      Pop();
      return;
    case FrameKind::kRecord: {
      MaybeError first;
      std::size_t first_field = kNone;
      // The error of the lowest field wins, by the order of binding and not of the text. With `a`
      // bound before `b`, {"b":[],"a":{}} on two int64 fields reports `a`. kNone is the largest
      // size_t, so the first error looked at is taken.
      for (const auto& [field, error] : frame.errors) {
        if (field < first_field) {
          first_field = field;
          first = error;
        }
      }
      Pop();
      if (first) ChildError(index, *first);
      // An element of a list is complete.
      if (index == 0) return;
      const Frame& parent = frames_[index - 1];
      // The element is delivered even if some of its members did not fit; the others are filled.
      // This must wait until here, since a sink moves the element away.
      if (parent.kind == FrameKind::kRootList || parent.kind == FrameKind::kRecordList) {
        parent.list->Deliver();
      }
      return;
    }
    case FrameKind::kRecordList:
    case FrameKind::kRootList: {
      MaybeError first = std::move(frame.first_error);
      Pop();
      if (first) ChildError(index, *first);
      return;
    }
  }
}

// Passes an error up one level. Each parent picks among its own errors when it closes, so an error
// deep in the text climbs one frame at a time to `mismatch_`.
void StreamDecoder::ChildError(std::size_t child, const Error& error) {
  if (child == 0) {
    if (!mismatch_) mismatch_ = error;
    return;
  }
  Frame& parent = frames_[child - 1];
  switch (parent.kind) {
    case FrameKind::kRecord:
      FieldError(child - 1, frames_[child].field, error);
      return;
    case FrameKind::kRecordList:
    case FrameKind::kRootList:
      if (!parent.first_error) parent.first_error = error;
      return;
    // Texts, document and skip frames have no record or list directly above them.
    default:
      return;
  }
}

// Follows the name links down to the root. With root type Order and a list member `items`, the
// list and its elements are both "Order.items", and a member `price` of an element is
// "Order.items.price". Built on errors alone, so a good text pays nothing for it.
std::string StreamDecoder::TypeName(std::size_t index) const {
  const Frame& frame = frames_[index];
  if (frame.name_parent == kNone) return root_.type_name;
  std::string name = TypeName(frame.name_parent);
  if (!frame.name_key.empty()) {
    name += '.';
    name += frame.name_key;
  }
  return name;
}

// The dot decides the wording, so a root's type name is expected to hold none.
std::string StreamDecoder::NotAnObject(std::string_view kind, const std::string& type_name) {
  // A nested record is named "Outer.member"; a top-level one by its own type name.
  if (type_name.find('.') != std::string::npos) {
    return "cannot decode " + std::string(kind) + " into field " + type_name + " of type object";
  }
  return "cannot decode " + std::string(kind) + " into value of type " + type_name;
}

// Keeps the first error of a field, as two bad elements of one text list would otherwise both be
// noted.
void StreamDecoder::FieldError(std::size_t index, std::size_t field, Error error) {
  Frame& frame = frames_[index];
  for (const auto& kept : frame.errors) {
    if (kept.first == field) return;
  }
  frame.errors.emplace_back(field, std::move(error));
}

// `index` must be a record's frame whose members are still bound, as the key is taken from its
// bindings.
void StreamDecoder::Mismatch(std::size_t index, std::size_t field, std::string_view kind,
                             std::string_view wanted) {
  const std::string_view key = frames_[index].binder.bindings_[field].key;
  FieldError(index, field,
             Error("cannot decode " + std::string(kind) + " into field " + TypeName(index) + "." +
                   std::string(key) + " of type " + std::string(wanted)));
}

// The target is written during the read. After a fault or kNeedsDocument it may be partly filled,
// and a list root may have handed over some elements already.
StreamOutcome DecodeStream(std::string_view text, const StreamRoot& root, MaybeError& fault,
                           MaybeError& mismatch) {
  StreamDecoder decoder(root);
  fault = ReadJson(text, decoder);
  // Checked first: a read cut short may have missed errors, so its mismatch is not passed on.
  if (decoder.needs_document()) return StreamOutcome::kNeedsDocument;
  mismatch = decoder.mismatch();
  return StreamOutcome::kDone;
}

}  // namespace lumetra::json
