#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace lumetra {

// What kind of failure an error is, for the few callers that must recognise one through wrapping.
enum class ErrorKind {
  kPlain,
  kDeployingToController,  // the platform's "Error deploying to controller" answer
  kConnectionRefused,      // transport: the peer refused the connection
  kTimeout,                // transport: the time limit ran out
  kNameLookup,             // transport: the host name could not be resolved
};

// An error is a value carrying one message; a wrapped cause stays attached.
class Error {
 public:
  Error() = default;
  explicit Error(std::string message, ErrorKind kind = ErrorKind::kPlain)
      : message_(std::move(message)), kind_(kind) {}

  // A new plain error whose message is `prefix` followed by the cause's message.
  static Error Wrap(std::string_view prefix, const Error& cause) {
    Error wrapped(std::string(prefix) + cause.message());
    wrapped.cause_ = std::make_shared<const Error>(cause);
    return wrapped;
  }

  const std::string& message() const { return message_; }
  ErrorKind kind() const { return kind_; }
  const Error* cause() const { return cause_.get(); }

  // True when this error or any error it wraps is of `kind`.
  bool Is(ErrorKind kind) const {
    for (const Error* e = this; e != nullptr; e = e->cause()) {
      if (e->kind_ == kind) return true;
    }
    return false;
  }

 private:
  std::string message_;
  ErrorKind kind_ = ErrorKind::kPlain;
  std::shared_ptr<const Error> cause_;
};

// Nothing, or an error.
using MaybeError = std::optional<Error>;

// A value or an error.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

}  // namespace lumetra
