#include "json/stream_decoder.h"

#include <limits>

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

template <class Int>
bool FitsUnsigned(std::uint64_t value) {
  return value <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max());
}

}  // namespace

// --- the reader's side of the one-pass read -------------------------------------------------

RecordReader::RecordReader(StreamDecoder& stream) : stream_(&stream) {}

RecordReader& RecordReader::Bind(std::string_view key, Kind kind, void* target, Describe describe,
                                 Append append, Clear clear, Deliver deliver) {
  if (bindings_.size() >= 64) {
    stream_->NeedDocument();
    return *this;
  }
  // Two fields whose keys differ only in letter case could both claim one member.
  for (const Binding& other : bindings_) {
    if (SameIgnoringCase(other.key, key)) stream_->NeedDocument();
  }
  bindings_.push_back({key, kind, target, describe, append, clear, deliver, {}});
  return *this;
}

void NeedDocument(StreamDecoder& stream) {
  stream.NeedDocument();
}

// --- the decoder ----------------------------------------------------------------------------

StreamDecoder::StreamDecoder(StreamRoot& root) : root_(root) {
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

void StreamDecoder::Key(std::string_view key) {
  Frame& frame = frames_[top_ - 1];
  if (frame.kind == FrameKind::kDocument) {
    builder_.Key(key);
    return;
  }
  if (frame.kind != FrameKind::kRecord) return;  // inside a skipped object
  const std::vector<RecordReader::Binding>& bindings = frame.reader.bindings_;
  int found = -1;
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    if (bindings[i].key == key) {
      found = static_cast<int>(i);
      break;
    }
  }
  if (found < 0) {
    for (std::size_t i = 0; i < bindings.size(); ++i) {
      if (SameIgnoringCase(bindings[i].key, key)) {
        found = static_cast<int>(i);
        break;
      }
    }
  }
  if (found >= 0) {
    const std::uint64_t bit = std::uint64_t{1} << found;
    // A second member for one field: which one counts depends on all of them.
    if ((frame.assigned & bit) != 0) NeedDocument();
    frame.assigned |= bit;
  }
  frame.pending = found;
}

StreamDecoder::Frame& StreamDecoder::Push(FrameKind kind, std::size_t field,
                                          std::size_t name_parent, std::string_view name_key) {
  if (top_ == frames_.size()) frames_.emplace_back(*this);
  Frame& frame = frames_[top_++];
  frame.kind = kind;
  frame.reader.bindings_.clear();
  frame.pending = -1;
  frame.assigned = 0;
  frame.errors.clear();
  frame.first_error.reset();
  frame.field = field;
  frame.target = nullptr;
  frame.depth = 0;
  frame.name_parent = name_parent;
  frame.name_key = name_key;
  return frame;
}

void StreamDecoder::PushRecord(void* target, RecordReader::Describe describe, std::size_t field,
                               std::size_t name_parent, std::string_view name_key) {
  Frame& frame = Push(FrameKind::kRecord, field, name_parent, name_key);
  describe(frame.reader, target);
}

void StreamDecoder::SkipIfContainer(const Scalar& value) {
  if (value.event != Event::kObject && value.event != Event::kArray) return;
  Push(FrameKind::kSkip, kNone, kNone, {}).depth = 1;
}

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
      InRecordList(index, value);
      return;
    case FrameKind::kRootList:
      InRootList(index, value);
      return;
    case FrameKind::kTexts:
      InTexts(index, value);
      return;
  }
}

void StreamDecoder::AtRoot(const Scalar& value) {
  if (root_seen_) return;
  root_seen_ = true;
  if (value.event == Event::kNull) return;
  if (root_.list) {
    if (value.event == Event::kArray) {
      Push(FrameKind::kRootList, kNone, kNone, {});
      return;
    }
    mismatch_ = Error("cannot decode " + std::string(KindOf(value.event)) + " into a list of " +
                      root_.type_name);
    SkipIfContainer(value);
    return;
  }
  if (value.event == Event::kObject) {
    PushRecord(root_.record, root_.describe, kNone, kNone, {});
    return;
  }
  mismatch_ = Error(NotAnObject(KindOf(value.event), root_.type_name));
  SkipIfContainer(value);
}

void StreamDecoder::InRecord(Frame& frame, std::size_t index, const Scalar& value) {
  const int pending = frame.pending;
  frame.pending = -1;
  if (pending < 0) {
    SkipIfContainer(value);
    return;
  }
  const auto field = static_cast<std::size_t>(pending);
  const RecordReader::Binding binding = frame.reader.bindings_[field];
  const Event event = value.event;
  using Kind = RecordReader::Kind;

  if (event == Event::kNull) {
    switch (binding.kind) {
      case Kind::kOptionalInt64:
        static_cast<std::optional<std::int64_t>*>(binding.target)->reset();
        return;
      case Kind::kOptionalTexts:
        static_cast<std::optional<std::vector<std::string>>*>(binding.target)->reset();
        return;
      case Kind::kJson:
        *static_cast<Json*>(binding.target) = nullptr;
        return;
      default:
        return;  // the field stays as it was
    }
  }

  const bool number = event == Event::kInt || event == Event::kUint || event == Event::kDouble;
  switch (binding.kind) {
    case Kind::kText:
      if (event == Event::kString) {
        static_cast<std::string*>(binding.target)->assign(value.text);
        return;
      }
      Mismatch(index, field, KindOf(event), "string");
      break;
    case Kind::kBool:
      if (event == Event::kBool) {
        *static_cast<bool*>(binding.target) = value.boolean;
        return;
      }
      Mismatch(index, field, KindOf(event), "bool");
      break;
    case Kind::kDouble:
      if (number) {
        auto& out = *static_cast<double*>(binding.target);
        if (event == Event::kInt) out = static_cast<double>(value.integer);
        if (event == Event::kUint) out = static_cast<double>(value.unsigned_integer);
        if (event == Event::kDouble) out = value.number;
        return;
      }
      Mismatch(index, field, KindOf(event), "float64");
      break;
    case Kind::kInt64:
    case Kind::kOptionalInt64:
      if (event == Event::kInt) {
        if (binding.kind == Kind::kInt64) {
          *static_cast<std::int64_t*>(binding.target) = value.integer;
        } else {
          *static_cast<std::optional<std::int64_t>*>(binding.target) = value.integer;
        }
        return;
      }
      if (event == Event::kUint && FitsUnsigned<std::int64_t>(value.unsigned_integer)) {
        const auto n = static_cast<std::int64_t>(value.unsigned_integer);
        if (binding.kind == Kind::kInt64) {
          *static_cast<std::int64_t*>(binding.target) = n;
        } else {
          *static_cast<std::optional<std::int64_t>*>(binding.target) = n;
        }
        return;
      }
      Mismatch(index, field, KindOf(event), "int64");
      break;
    case Kind::kInt32:
      if (event == Event::kInt && FitsSigned<std::int32_t>(value.integer)) {
        *static_cast<std::int32_t*>(binding.target) = static_cast<std::int32_t>(value.integer);
        return;
      }
      if (event == Event::kUint && FitsUnsigned<std::int32_t>(value.unsigned_integer)) {
        *static_cast<std::int32_t*>(binding.target) =
            static_cast<std::int32_t>(value.unsigned_integer);
        return;
      }
      Mismatch(index, field, KindOf(event), "int32");
      break;
    case Kind::kTexts:
    case Kind::kOptionalTexts:
      if (event == Event::kArray) {
        std::vector<std::string>* texts;
        if (binding.kind == Kind::kTexts) {
          texts = static_cast<std::vector<std::string>*>(binding.target);
          texts->clear();
        } else {
          texts = &static_cast<std::optional<std::vector<std::string>>*>(binding.target)->emplace();
        }
        Push(FrameKind::kTexts, field, kNone, {}).target = texts;
        return;
      }
      Mismatch(index, field, KindOf(event), "[]string");
      break;
    case Kind::kJson:
      StartDocument(*static_cast<Json*>(binding.target), false, value);
      return;
    case Kind::kGenericObject:
      if (event == Event::kObject) {
        StartDocument(*static_cast<Json*>(binding.target), true, value);
        return;
      }
      FieldError(index, field,
                 Error("cannot decode " + std::string(KindOf(event)) + " into field " +
                       std::string(binding.field_name) + " of type object"));
      break;
    case Kind::kRecord:
      if (event == Event::kObject) {
        PushRecord(binding.target, binding.describe, field, index, binding.key);
        return;
      }
      FieldError(
          index, field,
          Error(NotAnObject(KindOf(event), TypeName(index) + "." + std::string(binding.key))));
      break;
    case Kind::kList:
      if (event == Event::kArray) {
        binding.clear(binding.target);
        Frame& list = Push(FrameKind::kRecordList, field, index, binding.key);
        list.target = binding.target;
        return;
      }
      Mismatch(index, field, KindOf(event), "array");
      break;
  }
  SkipIfContainer(value);
}

void StreamDecoder::InRecordList(std::size_t index, const Scalar& value) {
  const Frame& list = frames_[index];
  const RecordReader::Binding binding = frames_[index - 1].reader.bindings_[list.field];
  void* element = binding.append(list.target);
  if (value.event == Event::kObject) {
    PushRecord(element, binding.describe, kNone, index, {});
    return;
  }
  if (value.event != Event::kNull && !frames_[index].first_error) {
    frames_[index].first_error = Error(NotAnObject(KindOf(value.event), TypeName(index)));
  }
  if (binding.deliver != nullptr) binding.deliver(list.target);
  SkipIfContainer(value);
}

void StreamDecoder::InRootList(std::size_t index, const Scalar& value) {
  void* element = root_.next_element();
  if (value.event == Event::kObject) {
    PushRecord(element, root_.describe, kNone, index, {});
    return;
  }
  if (value.event != Event::kNull && !frames_[index].first_error) {
    frames_[index].first_error = Error(NotAnObject(KindOf(value.event), root_.type_name));
  }
  root_.deliver();
  SkipIfContainer(value);
}

void StreamDecoder::InTexts(std::size_t index, const Scalar& value) {
  auto& texts = *static_cast<std::vector<std::string>*>(frames_[index].target);
  if (value.event == Event::kString) {
    texts.emplace_back(value.text);
    return;
  }
  texts.emplace_back();
  if (value.event != Event::kNull) {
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
      if (--frame.depth > 0) return;
      --top_;
      return;
    case FrameKind::kSkip:
      if (--frame.depth > 0) return;
      --top_;
      return;
    case FrameKind::kTexts:
      --top_;
      return;
    case FrameKind::kRecord: {
      MaybeError first;
      std::size_t first_field = kNone;
      for (const auto& [field, error] : frame.errors) {
        if (field < first_field) {
          first_field = field;
          first = error;
        }
      }
      --top_;
      if (first) ChildError(index, *first);
      // An element of the top list, or of a list handed over, is complete.
      if (index == 0) return;
      const Frame& parent = frames_[index - 1];
      if (parent.kind == FrameKind::kRootList) {
        root_.deliver();
      } else if (parent.kind == FrameKind::kRecordList) {
        const RecordReader::Binding& list = frames_[index - 2].reader.bindings_[parent.field];
        if (list.deliver != nullptr) list.deliver(parent.target);
      }
      return;
    }
    case FrameKind::kRecordList:
    case FrameKind::kRootList: {
      MaybeError first = std::move(frame.first_error);
      --top_;
      if (first) ChildError(index, *first);
      return;
    }
  }
}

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
    default:
      return;
  }
}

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

std::string StreamDecoder::NotAnObject(std::string_view kind, const std::string& type_name) {
  // A nested record is named "Outer.member"; a top-level one by its own type name.
  if (type_name.find('.') != std::string::npos) {
    return "cannot decode " + std::string(kind) + " into field " + type_name + " of type object";
  }
  return "cannot decode " + std::string(kind) + " into value of type " + type_name;
}

void StreamDecoder::FieldError(std::size_t index, std::size_t field, Error error) {
  Frame& frame = frames_[index];
  for (const auto& kept : frame.errors) {
    if (kept.first == field) return;
  }
  frame.errors.emplace_back(field, std::move(error));
}

void StreamDecoder::Mismatch(std::size_t index, std::size_t field, std::string_view kind,
                             std::string_view wanted) {
  const std::string_view key = frames_[index].reader.bindings_[field].key;
  FieldError(index, field,
             Error("cannot decode " + std::string(kind) + " into field " + TypeName(index) + "." +
                   std::string(key) + " of type " + std::string(wanted)));
}

StreamOutcome DecodeStream(std::string_view text, StreamRoot& root, MaybeError& fault,
                           MaybeError& mismatch) {
  StreamDecoder decoder(root);
  fault = ReadJson(text, decoder);
  if (decoder.needs_document()) return StreamOutcome::kNeedsDocument;
  mismatch = decoder.mismatch();
  return StreamOutcome::kDone;
}

}  // namespace lumetra::json
