/*
 * Declares the `version` subcommand, which prints the program name and version to ctx.out.
 */
#include <ostream>

#include "commands/tree.h"

namespace lumetra::commands {

void AddVersionCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "version", .short_help = "Show the current version of lumetractl"},
                 [&ctx](cli::Command& version) {
                   version.Run([&ctx](const cli::Invocation&) {
                     // The root command is given the same constant, so the two cannot disagree.
                     ctx.out << "lumetractl " << kProgramVersion << "\n";
                   });
                 });
}

}  // namespace lumetra::commands
