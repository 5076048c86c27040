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

// Where the value of one member goes, by the member's kind.
struct GenericObjectTarget {
  Json* out;
  std::string_view field_name;  // the name in its message
};
using MemberTarget = std::variant<std::string*, bool*, double*, std::int64_t*, std::int32_t*,
                                  std::optional<std::int64_t>*, std::vector<std::string>*,
                                  std::optional<std::vector<std::string>>*, Json*,
                                  GenericObjectTarget, const RecordBinding*, const ListBinding*>;
struct MemberBinding {
  std::string_view key;
  MemberTarget target;
};

// Holds the typed bindings of records and lists, one slot each, taken as records are bound and
// given back as they close. A long list binds its element's members again for each element: the
// slots are reused, so that this allocates nothing once the first element is read.
class BindingSlots {
 public:
  template <class Binding, class Target>
  const Binding& Make(Target& out) {
    static_assert(sizeof(Binding) <= sizeof(Slot) && alignof(Binding) <= alignof(Slot));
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
  StreamBinder& Field(std::string_view key, Json& out) { return Bind(key, &out); }
  StreamBinder& GenericObject(std::string_view key, Json& out, std::string_view field_name) {
    return Bind(key, GenericObjectTarget{&out, field_name});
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

  StreamBinder& Bind(std::string_view key, MemberTarget target);
  // Only a document can settle this record: the text is read again into one.
  void NeedDocument();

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
