#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "app/context.h"
#include "util/error.h"

namespace lumetra::output {

// What one page fetch reports; the fetching function sets all three.
struct PaginationResult {
  std::int64_t TotalPages = 0;
  bool First = false;
  bool Last = false;
};

// Fetches and prints one page: zero-based page number, page size, the command's arguments.
// Failures are the fetching function's own business.
template <class Args>
using PaginatedFunction =
    std::function<PaginationResult(std::int64_t page, std::int64_t size, const Args& args)>;

// Prints the prompt (after a line break) and reads one line from ctx.in; returns it without its
// surrounding white space. At the end of the input (a last line without a line break included)
// the error is "error reading input: EOF".
Result<std::string> promptForAction(Context& ctx);

// The loop behind PaginateResults, with the arguments already bound into `fetch`.
MaybeError PaginatePages(Context& ctx, std::int64_t initial_page, std::int64_t size,
                         const std::function<PaginationResult(std::int64_t, std::int64_t)>& fetch);

// Browses pages from the keyboard: "a" previous, "s" next, "q" quit. `initial_page` is one-based.
// Returns the argument errors before fetching anything, or the input error that ended the loop.
// `fetch` may be any callable taking (page, size, args); Args is deduced from `args`.
template <class Args>
MaybeError PaginateResults(Context& ctx, std::int64_t initial_page, std::int64_t size,
                           const Args& args,
                           const std::type_identity_t<PaginatedFunction<Args>>& fetch) {
  return PaginatePages(ctx, initial_page, size, [&](std::int64_t page, std::int64_t page_size) {
    return fetch(page, page_size, args);
  });
}

}  // namespace lumetra::output
