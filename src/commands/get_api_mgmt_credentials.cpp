/*
 * Declares the `api-mgmt-credentials` command that lists credentials page by page. The handler
 * wraps apimgmt::GetApiCredentials in a fetch callback and leaves the paging to
 * output::PaginateResults, whose error, if there is one, becomes the command's result.
 */
#include "apimgmt/credentials.h"
#include "commands/commands.h"
#include "output/pagination.h"

namespace lumetra::commands {
namespace {

// Carries the search values through the paginator, which is typed on this struct, to the fetch
// callback.
struct ApiCredentialsArgs {
  std::string Username;
};

constexpr std::string_view kAliases[] = {"amc"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("username", 'u', "", "username to search");
  flags.Int("page", 'p', 1, "page number");
  flags.Int("size", '\0', 10, "page size");
  flags.Bool("output", 'o', false, "return JSON instead of formatted data");
  command.RunE([&ctx](const cli::Invocation& run) -> MaybeError {
    // Read once and captured by value, so the callback does not depend on this local.
    const bool as_json = run.GetBool("output");
    const ApiCredentialsArgs args{run.GetString("username")};
    // The platform decides how many credentials a page holds: the size is only checked.
    output::PaginatedFunction<ApiCredentialsArgs> fetch =
        [&ctx, as_json](std::int64_t page, std::int64_t, const ApiCredentialsArgs& search) {
          const std::int64_t total =
              apimgmt::GetApiCredentials(ctx, page, search.Username, as_json);
          // "Last" is total == page + 1, written so that it cannot overflow.
          return output::PaginationResult{total, page == 0, total >= 1 && total - 1 == page};
        };
    // The callback counts pages from zero. With a total of 3, page 0 is marked first and page 2
    // last, while a total of 0 marks no page as last.
    return output::PaginateResults(ctx, run.GetInt("page"), run.GetInt("size"), args, fetch);
  });
}

}  // namespace

void AddGetApiMgmtCredentialsCommand(cli::Command& parent, Context& ctx) {
  parent.Declare(
      {.use = "api-mgmt-credentials", .short_help = "Get api credentials", .aliases = kAliases},
      [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
