#include "output/pagination.h"

#include <istream>
#include <limits>
#include <ostream>

#include "util/strings.h"

namespace lumetra::output {
namespace {

constexpr const char* kClearScreen = "\033[H\033[2J";
// The last zero-based page whose one-based number (shown in the counter) still fits: "next" stops
// there instead of overflowing.
constexpr std::int64_t kLastPage = std::numeric_limits<std::int64_t>::max() - 1;

}  // namespace

Result<std::string> promptForAction(Context& ctx) {
  ctx.out << "\nPress 'a' for previous page, 's' for next page, or 'q' to quit: ";
  ctx.out.flush();
  std::string line;
  std::getline(ctx.in, line);
  // A line counts only with its line break: a last line cut by the end of the input is dropped.
  if (ctx.in.bad()) return Error("error reading input: input/output error");
  if (ctx.in.fail() || ctx.in.eof()) return Error("error reading input: EOF");
  return util::TrimSpace(line);
}

MaybeError PaginatePages(Context& ctx, std::int64_t initial_page, std::int64_t size,
                         const std::function<PaginationResult(std::int64_t, std::int64_t)>& fetch) {
  if (initial_page < 1) {
    return Error("initial page must be greater than or equal to 1, got " +
                 std::to_string(initial_page));
  }
  if (size < 1) {
    return Error("size must be greater than or equal to 1, got " + std::to_string(size));
  }
  std::int64_t page = initial_page - 1;
  while (true) {
    const PaginationResult result = fetch(page, size);
    ctx.out << '\n' << page + 1 << '/' << result.TotalPages << '\n';
    Result<std::string> answer = promptForAction(ctx);
    if (!answer) return answer.error();
    if (*answer == "a") {
      if (!result.First) --page;
      ctx.out << kClearScreen;
    } else if (*answer == "s") {
      if (!result.Last && page < kLastPage) ++page;
      ctx.out << kClearScreen;
    } else if (*answer == "q") {
      return std::nullopt;
    } else {
      ctx.out << "Invalid option\n";
    }
    ctx.out.flush();
  }
}

}  // namespace lumetra::output
