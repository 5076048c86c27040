#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "json/list_sink.h"
#include "json/parse.h"

namespace lumetra::json {

class StreamBinder;
class StreamDecoder;

// A record member of the one-pass read, typed by its record (RecordOf below): the decoder reaches
// the record through this interface when the member's object opens.
class RecordBinding {
 public:
  virtual void Bind(StreamBinder& binder) const = 0;  // binds the record's members
 protected:
  ~RecordBinding() = default;
};

// A list of records of the one-pass read, held (ListOf) or handed over (SinkOf).
class ListBinding {
 public:
  virtual void Start() const = 0;                     // the array opens: what it held goes
  virtual void Next() const = 0;                      // a new element, as yet empty
  virtual void Bind(StreamBinder& binder) const = 0;  // binds the new element's members
  virtual void Deliver() const = 0;                   // the new element is read
 protected:
  ~ListBinding() = default;
};

template <class T>
class RecordOf;
template <class T>
class ListOf;
template <class T>
class SinkOf;

// A member kept as a document: any value as it is (Field), or an object with every number as a
// double (GenericObject).
struct DocumentTarget {
  Json* out;
  bool generic_object;
};
// Where the value of one member goes, by the member's kind. (Eleven kinds at most: std::visit
// then dispatches with a switch.)
using MemberTarget = std::variant<std::string*, bool*, double*, std::int64_t*, std::int32_t*,
                                  std::optional<std::int64_t>*, std::vector<std::string>*,
                                  std::optional<std::vector<std::string>>*, DocumentTarget,
                                  const RecordBinding*, const ListBinding*>;
// One member of a record bound for the one-pass read.
struct MemberBinding {
  template <class Target>
  MemberBinding(std::string_view member_key, Target member_target, std::string_view name)
      : key(member_key), target(member_target), field_name(name) {}
  std::string_view key;
  MemberTarget target;
  std::string_view field_name;  // GenericObject: the name in its message
};

// Holds the typed bindings of records and lists, one slot each, taken as records are bound and
// given back as they close. A long list binds its element's members again for each element: the
// slots are reused, so that this allocates nothing once the first element is read.
class BindingSlots {
 public:
  template <class Binding, class Target>
  const Binding& Make(Target& out) {
    static_assert(sizeof(Binding) <= sizeof(Slot));
    static_assert(alignof(Binding) <= alignof(Slot));
    static_assert(std::is_trivially_destructible_v<Binding>);  // a slot is simply reused
    if (used_ == slots_.size()) slots_.emplace_back();
    return *new (slots_[used_++].bytes) Binding(out);
  }
  std::size_t used() const { return used_; }
  void GiveBack(std::size_t used) { used_ = used; }

 private:
  struct Slot {
    alignas(void*) std::byte bytes[2 * sizeof(void*)];  // a virtual table and one pointer
  };
  std::deque<Slot> slots_;  // a deque: a slot never moves
  std::size_t used_ = 0;
};

// Binds the members of one record for the one-pass read: the visitor of a record's member list
// on the stream road, with the calls of RecordReader. Each call notes where the member's value
// goes; StreamDecoder fills it as the text is read.
class StreamBinder {
 public:
  StreamBinder(StreamDecoder& decoder, BindingSlots& slots) : decoder_(&decoder), slots_(&slots) {}

  StreamBinder& Field(std::string_view key, std::string& out) { return Bind(key, &out); }
  StreamBinder& Field(std::string_view key, bool& out) { return Bind(key, &out); }
  StreamBinder& Field(std::string_view key, double& out) { return Bind(key, &out); }
  StreamBinder& Field(std::string_view key, std::int64_t& out) { return Bind(key, &out); }
  StreamBinder& Field(std::string_view key, std::int32_t& out) { return Bind(key, &out); }
  StreamBinder& Field(std::string_view key, std::optional<std::int64_t>& out) {
    return Bind(key, &out);
  }
  StreamBinder& Field(std::string_view key, std::vector<std::string>& out) {
    return Bind(key, &out);
  }
  StreamBinder& Field(std::string_view key, std::optional<std::vector<std::string>>& out) {
    return Bind(key, &out);
  }
  StreamBinder& Field(std::string_view key, Json& out) {
    return Bind(key, DocumentTarget{&out, false});
  }
  StreamBinder& GenericObject(std::string_view key, Json& out, std::string_view field_name) {
    return Bind(key, DocumentTarget{&out, true}, field_name);
  }
  template <class T>
  StreamBinder& Record(std::string_view key, T& out) {
    return Bind(key, static_cast<const RecordBinding*>(&slots_->Make<RecordOf<T>>(out)));
  }
  template <class T>
  StreamBinder& List(std::string_view key, std::vector<T>& out) {
    return Bind(key, static_cast<const ListBinding*>(&slots_->Make<ListOf<T>>(out)));
  }
  template <class T>
  StreamBinder& List(std::string_view key, ListSink<T>& out) {
    return Bind(key, static_cast<const ListBinding*>(&slots_->Make<SinkOf<T>>(out)));
  }

 private:
  friend class StreamDecoder;
  template <class T>
  friend void BindMembers(StreamBinder& binder, T& record);

  // Built in place: a binding is made for every member of every record read. A record of more
  // than kMaxMembers members (the fields StreamDecoder's `assigned` mask holds) is read from a
  // document.
  template <class Target>
  StreamBinder& Bind(std::string_view key, Target target, std::string_view field_name = {}) {
    if (bindings_.size() >= kMaxMembers) {
      NeedDocument();
    } else {
      bindings_.emplace_back(key, target, field_name);
    }
    return *this;
  }
  // Whether no two keys bound differ only in letter case.
  bool KeysApartIgnoringCase() const;
  // Only a document can settle this record: the text is read again into one.
  void NeedDocument();

  static constexpr std::size_t kMaxMembers = 64;

  StreamDecoder* decoder_;
  BindingSlots* slots_;
  std::vector<MemberBinding> bindings_;
};

// A record read in one pass: its member list takes a StreamBinder. A record that looks members up
// itself takes a RecordReader only, and is read from a document.
template <class T>
concept ReadableInOnePass = requires(StreamBinder& binder, T& record) {
  T::Members(binder, record);
};

template <class T>
void BindMembers(StreamBinder& binder, T& record) {
  if constexpr (ReadableInOnePass<T>) {
    T::Members(binder, record);
    // Two keys that differ only in letter case could both claim one member. A record type binds
    // the same keys for every record: they are compared once.
    static const bool keys_apart = binder.KeysApartIgnoringCase();
    if (!keys_apart) binder.NeedDocument();
  } else {
    binder.NeedDocument();
  }
}

template <class T>
class RecordOf final : public RecordBinding {
 public:
  explicit RecordOf(T& out) : out_(&out) {}
  void Bind(StreamBinder& binder) const override { BindMembers(binder, *out_); }

 private:
  T* out_;
};

template <class T>
class ListOf final : public ListBinding {
 public:
  explicit ListOf(std::vector<T>& out) : out_(&out) {}
  void Start() const override { out_->clear(); }
  void Next() const override { out_->emplace_back(); }
  void Bind(StreamBinder& binder) const override { BindMembers(binder, out_->back()); }
  void Deliver() const override {}

 private:
  std::vector<T>* out_;
};

template <class T>
class SinkOf final : public ListBinding {
 public:
  explicit SinkOf(ListSink<T>& out) : out_(&out) {}
  void Start() const override {
    if (out_->restart) out_->restart();
  }
  void Next() const override { out_->element = T{}; }
  void Bind(StreamBinder& binder) const override { BindMembers(binder, out_->element); }
  void Deliver() const override {
    if (out_->each) out_->each(std::move(out_->element));
  }

 private:
  ListSink<T>* out_;
};

}  // namespace lumetra::json
