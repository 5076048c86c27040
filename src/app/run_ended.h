#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "app/context.h"
#include "util/error.h"

namespace lumetra {

// Thrown to end the run with an exit status; only main catches it. Operations that must
// "end the process with status N" call EndRun(N), so they stay testable in process.
struct RunEnded {
  int status;
};

[[noreturn]] inline void EndRun(int status) {
  throw RunEnded{status};
}

// The usual end of a failed operation: its message and a line break on standard output, then
// the status that the operation fixes for this failure (some end with 0 on purpose).
[[noreturn]] inline void EndWith(Context& ctx, std::string_view message, int status) {
  ctx.out << message << "\n";
  EndRun(status);
}

// Value or end: the value of `result`, or the end of the run with "prefix + message" and
// `status` when it holds an error.
template <class T>
T& OrEnd(Context& ctx, Result<T>& result, std::string_view prefix, int status) {
  if (!result) EndWith(ctx, std::string(prefix) + result.error().message(), status);
  return result.value();
}

template <class T>
T& OrEnd(Context& ctx, Result<T>& result, int status) {
  return OrEnd(ctx, result, "", status);
}

inline void OrEnd(Context& ctx, const MaybeError& failure, std::string_view prefix, int status) {
  if (failure) EndWith(ctx, std::string(prefix) + failure->message(), status);
}

inline void OrEnd(Context& ctx, const MaybeError& failure, int status) {
  OrEnd(ctx, failure, "", status);
}

}  // namespace lumetra
