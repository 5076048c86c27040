/*
 * Builds the root command with its banner, version and start-up hook, and leaves adding
 * subcommands to the caller.
 */
#include "commands/tree.h"

namespace lumetra::commands {
namespace {

// The raw string begins with a line break, so an empty line precedes the banner.
constexpr const char* kBanner = R"(
██╗     ██╗   ██╗███╗   ███╗███████╗████████╗██████╗  █████╗  ██████╗████████╗██╗     
██║     ██║   ██║████╗ ████║██╔════╝╚══██╔══╝██╔══██╗██╔══██╗██╔════╝╚══██╔══╝██║     
██║     ██║   ██║██╔████╔██║█████╗     ██║   ██████╔╝███████║██║        ██║   ██║     
██║     ██║   ██║██║╚██╔╝██║██╔══╝     ██║   ██╔══██╗██╔══██║██║        ██║   ██║     
███████╗╚██████╔╝██║ ╚═╝ ██║███████╗   ██║   ██║  ██║██║  ██║╚██████╗   ██║   ███████╗
╚══════╝ ╚═════╝ ╚═╝     ╚═╝╚══════╝   ╚═╝   ╚═╝  ╚═╝╚═╝  ╚═╝ ╚═════╝   ╚═╝   ╚══════╝
Find more information at: https://www.lumetra.io
)";

}  // namespace

CommandPtr NewRootCommand(Context& ctx) {
  auto root = std::make_unique<cli::Command>(
      "lumetractl [options] [command] [target]",
      "Lumetractl is a super powerful CLI. With it, you can control the Lumetra Platform");
  root->Long(kBanner);
  root->Version(kProgramVersion);
  // Persistent so that the hook covers subcommands too: it inspects run.command() to recognise a
  // completion script. The lambda refers to ctx, which must therefore outlive the returned
  // command.
  root->PersistentPreRun([&ctx](const cli::Invocation& run) { RunStartupHook(ctx, run); });
  return root;
}

}  // namespace lumetra::commands
