/*
 * Drives the pager with scripted key lines and checks the text it writes, the pages it asks for
 * and the errors it returns. Paginate feeds the input to PaginateResults, with a Listing as the
 * page source; pager and source write to one stream, so the text also shows their order. Initial
 * pages count from 1, while the page source is asked for pages counted from 0. Two tests work
 * without that helper: one calls PaginatePages at the top of the integer range, the other calls
 * promptForAction.
 */
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <vector>

#include "output/pagination.h"

namespace lumetra::output {
namespace {

// Compared byte for byte, so it must change together with the pager's own prompt.
constexpr const char* kPrompt =
    "\nPress 'a' for previous page, 's' for next page, or 'q' to quit: ";
// Cursor home, then erase the display. It is expected after an accepted move key, even one that
// stays on the page at the upper limit, but not after an invalid option.
constexpr const char* kClear = "\033[H\033[2J";

struct Args {
  std::string search;
};

// A listing of `pages` pages that prints "page N" and records the pages asked for.
struct Listing {
  std::int64_t pages = 3;
  // Kept apart from pages: this is only the total shown after the slash, while the bounds in Fetch
  // come from pages.
  std::int64_t reported_total = 3;
  std::vector<std::int64_t> fetched;
  // Borrowed, and null until set; it must point to a live stream before the fetch function runs.
  std::ostringstream* out = nullptr;

  // The returned function captures this, so the listing must stay alive and in place while it is
  // used.
  PaginatedFunction<Args> Fetch() {
    return [this](std::int64_t page, std::int64_t size, const Args& args) {
      fetched.push_back(page);
      *out << "page " << page << " size " << size << " " << args.search << "\n";
      // With 3 pages, page 0 is first and page 2 is last. With 0 pages, page 0 is both, since 0 >=
      // -1.
      return PaginationResult{reported_total, page <= 0, page >= pages - 1};
    };
  }
};

struct Session {
  MaybeError error;
  std::string out;
  std::vector<std::int64_t> fetched;
};

// The search text "who" travels through the arguments record into every page line, which shows
// that the arguments reach the page source. The error stream must stay empty even in failing runs,
// because errors come back as the return value.
Session Paginate(const std::string& input, std::int64_t initial_page = 1, std::int64_t size = 10,
                 std::int64_t pages = 3, std::int64_t reported_total = 3) {
  std::ostringstream out, err;
  std::istringstream in(input);
  Context ctx{out, err, in};
  Listing listing;
  listing.pages = pages;
  listing.reported_total = reported_total;
  listing.out = &out;
  Session run;
  // A plain lambda is accepted: Args is deduced from the arguments record.
  PaginatedFunction<Args> fetch = listing.Fetch();
  run.error = PaginateResults(ctx, initial_page, size, Args{"who"},
                              [&](std::int64_t page, std::int64_t page_size, const Args& args) {
                                return fetch(page, page_size, args);
                              });
  run.out = out.str();
  run.fetched = listing.fetched;
  EXPECT_EQ(err.str(), "");
  return run;
}

// Takes the page counted from 0: Page(1) holds "page 1" from the listing and "2/3" from the
// counter. Size 10 and "who" are fixed, so it fits only runs with Paginate's default size.
std::string Page(std::int64_t page, std::int64_t total = 3) {
  return "page " + std::to_string(page) + " size 10 who\n\n" + std::to_string(page + 1) + "/" +
         std::to_string(total) + "\n" + kPrompt;
}

TEST(Pagination, ArgumentsAreCheckedBeforeAnyFetch) {
  struct Case {
    std::int64_t page;
    std::int64_t size;
    std::string message;
  };
  // In the second case both values are wrong and the page is the one reported, so it is checked
  // first. The empty output also rules out a prompt.
  const Case cases[] = {
      {0, 10, "initial page must be greater than or equal to 1, got 0"},
      {-4, 0, "initial page must be greater than or equal to 1, got -4"},
      {1, 0, "size must be greater than or equal to 1, got 0"},
      {2, -1, "size must be greater than or equal to 1, got -1"},
  };
  for (const Case& c : cases) {
    Session run = Paginate("q\n", c.page, c.size);
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->message(), c.message);
    EXPECT_TRUE(run.fetched.empty());
    EXPECT_EQ(run.out, "");
  }
}

TEST(Pagination, KeysMoveBetweenPages) {
  struct Case {
    std::string input;
    std::int64_t initial_page;
    std::vector<std::int64_t> fetched;
  };
  // Initial page 3 is fetched as 2, and "q" fetches nothing. The last case has seven fetches: the
  // initial one and one for each of the six lines before "q", the blank line included. Keys are
  // case-sensitive.
  const Case cases[] = {
      {"q\n", 1, {0}},
      {"q\n", 3, {2}},
      {"s\ns\nq\n", 1, {0, 1, 2}},
      {" s \n\tq\r\n", 1, {0, 1}},
      {"\xC2\xA0s\xE3\x80\x80\nq\n", 1, {0, 1}},  // Unicode white space is trimmed too
      {"s\na\nq\n", 2, {1, 2, 1}},
      // Bounds come from First and Last only.
      {"a\nq\n", 1, {0, 0}},
      {"s\ns\ns\nq\n", 2, {1, 2, 2, 2}},
      // Anything else re-fetches the same page.
      {"S\nA\n\nss\nx\nquit\nq\n", 2, {1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    Session run = Paginate(c.input, c.initial_page);
    EXPECT_FALSE(run.error) << run.error->message();
    EXPECT_EQ(run.fetched, c.fetched) << c.input;
  }
}

TEST(Pagination, ExactOutput) {
  Session run = Paginate("s\nS\na\nq\n");
  EXPECT_FALSE(run.error);
  EXPECT_EQ(run.out, Page(0) + kClear + Page(1) + "Invalid option\n" + Page(1) + kClear + Page(0));
}

TEST(Pagination, EndOfInputIsAnError) {
  for (const std::string input : {"", "s\n", "s\nq", "s\n   "}) {
    Session run = Paginate(input);
    ASSERT_TRUE(run.error) << input;
    EXPECT_EQ(run.error->message(), "error reading input: EOF") << input;
    // A last line without a line break is dropped: "q" does not quit, the EOF ends the loop.
    EXPECT_EQ(run.fetched.size(), input.empty() ? 1u : 2u) << input;
    // The prompt is the last thing written, so the error is not printed here. The subtraction
    // needs output at least as long as the prompt.
    EXPECT_EQ(run.out.substr(run.out.size() - std::string(kPrompt).size()), kPrompt);
  }
}

TEST(Pagination, ZeroPagesReadsOneOfZero) {
  Session run = Paginate("s\nq\n", 1, 10, /*pages=*/0, /*reported_total=*/0);
  EXPECT_FALSE(run.error);
  // With no pages, Last is reported true from the first page on: "s" stays.
  EXPECT_EQ(run.fetched, (std::vector<std::int64_t>{0, 0}));
  EXPECT_EQ(run.out.substr(0, run.out.find(kPrompt)), "page 0 size 10 who\n\n1/0\n");
}

// A listing that never reports its last page cannot push the page number past the largest one
// the counter can show.
TEST(Pagination, NextStopsAtTheLargestPageNumber) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::ostringstream out, err;
  std::istringstream in("s\ns\nq\n");
  Context ctx{out, err, in};
  std::vector<std::int64_t> fetched;
  // Page kMax is fetched as kMax - 1 and shown as kMax; one more step would make the counter's
  // page + 1 overflow.
  MaybeError error = PaginatePages(ctx, kMax, 10, [&](std::int64_t page, std::int64_t) {
    fetched.push_back(page);
    return PaginationResult{kMax, false, false};
  });
  EXPECT_FALSE(error);
  // Count and value, not a list: three fetches of the same page, the initial one and one for each
  // "s".
  EXPECT_EQ(fetched, std::vector<std::int64_t>(3, kMax - 1));
  const std::string counter = "\n9223372036854775807/9223372036854775807\n" + std::string(kPrompt);
  EXPECT_EQ(out.str(), counter + kClear + counter + kClear + counter);
}

TEST(Pagination, PromptForAction) {
  std::ostringstream out, err;
  std::istringstream in("  a b \nnext\n");
  Context ctx{out, err, in};
  Result<std::string> first = promptForAction(ctx);
  ASSERT_TRUE(first);
  // Only the ends are trimmed; the space inside the answer stays.
  EXPECT_EQ(*first, "a b");
  Result<std::string> second = promptForAction(ctx);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, "next");
  EXPECT_EQ(out.str(), std::string(kPrompt) + kPrompt);
  Result<std::string> third = promptForAction(ctx);
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error().message(), "error reading input: EOF");
}

}  // namespace
}  // namespace lumetra::output
