/*
 * Declares the `users` subcommand and runs its search through the shared pagination helper. The
 * handler packs the filters into UserArgs, wraps users::GetUsers in a callback that takes a page,
 * a size and those filters, and gives both to output::PaginateResults, whose error becomes the
 * command's own result.
 */
#include "commands/commands.h"
#include "output/pagination.h"
#include "users/users.h"

namespace lumetra::commands {
namespace {

struct UserArgs {
  std::string Search;
  bool Archived = false;
};

constexpr std::string_view kAliases[] = {"users"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("search", 's', "", "search users");
  flags.Bool("archived", 'a', false, "show archived users");
  flags.Int("page", 'p', 1, "page number");
  flags.Int("size", '\0', 10, "page size");
  flags.Bool("output", 'o', false, "return JSON instead of formatted data");
  command.RunE([&ctx](const cli::Invocation& run) -> MaybeError {
    const bool as_json = run.GetBool("output");
    const UserArgs args{run.GetString("search"), run.GetBool("archived")};
    // The callback's signature has no place for the output format, so as_json is captured by value
    // instead.
    output::PaginatedFunction<UserArgs> fetch =
        [&ctx, as_json](std::int64_t page, std::int64_t size, const UserArgs& user_args) {
          // GetUsers takes the numbers as text: the defaults 1 and 10 arrive as "1" and "10".
          return users::GetUsers(ctx, user_args.Search, std::to_string(page), std::to_string(size),
                                 user_args.Archived, as_json);
        };
    return output::PaginateResults(ctx, run.GetInt("page"), run.GetInt("size"), args, fetch);
  });
}

}  // namespace

void AddGetUsersCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "users", .short_help = "Get realm users", .aliases = kAliases},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
