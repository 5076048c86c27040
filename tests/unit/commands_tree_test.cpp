#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command.h"
#include "commands/tree.h"

namespace {

// The names of the built children of `command`.
std::vector<std::string> Built(const cli::Command& command) {
  std::vector<std::string> names;
  for (const cli::Subcommand& child : command.children()) {
    if (child.built()) names.emplace_back(child.Name());
  }
  return names;
}

const cli::Command& Child(const cli::Command& command, std::string_view name) {
  for (const cli::Subcommand& child : command.children()) {
    if (child.Name() == name) return *child;
  }
  throw std::logic_error("no child " + std::string(name));
}

// A run of the program's own tree builds the commands on its path and no other: start-up pays
// for one command's flags and texts, not for the whole tree's.
TEST(CommandTree, RunBuildsOnlyItsPath) {
  struct Case {
    std::vector<std::string> line;
    std::vector<std::string> built_at_root;
    std::string group;  // "" when no group is walked
    std::vector<std::string> built_in_group;
  };
  const Case cases[] = {
      {{"--help"}, {"completion"}, "", {}},
      {{"version", "--help"}, {"version"}, "", {}},
      {{"get", "deployment", "--help"}, {"get"}, "get", {"deployment"}},
      {{"get", "deployments", "--bogus"}, {"get"}, "get", {"deployment"}},
      {{"__complete", "get", "d"}, {"get"}, "get", {}},
      {{"__complete", "config", "use", "--auth-id", ""}, {"config"}, "config", {"use"}},
      {{"confg"}, {"completion"}, "", {}},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    std::istringstream in;
    lumetra::Context ctx = lumetra::Context(out, err, in).WithConfigDir("/nonexistent/");
    lumetra::commands::CommandPtr root = lumetra::commands::NewCommandTree(ctx);
    (void)root->Execute(c.line, out, err);
    const std::string line = ::testing::PrintToString(c.line);
    EXPECT_EQ(Built(*root), c.built_at_root) << line;
    if (!c.group.empty()) {
      EXPECT_EQ(Built(Child(*root, c.group)), c.built_in_group) << line;
    }
  }
}

}  // namespace
