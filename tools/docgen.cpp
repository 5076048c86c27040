// Writes the command reference from the program's own command tree, at build time:
//   lumetractl-docgen man DIR        section 1 manual pages
//   lumetractl-docgen markdown DIR   the Markdown reference (checked in under docs/commands/)
// DIR is created when missing; pages of commands that no longer exist are removed.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/context.h"
#include "cli/framework.h"
#include "cli/reference.h"
#include "commands/tree.h"

namespace {

int Usage() {
  std::cerr << "usage: lumetractl-docgen man|markdown DIR\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string format = argv[1];
  if (format != "man" && format != "markdown") return Usage();
  const std::filesystem::path dir = argv[2];

  // The tree is only read: no handler runs, so nothing here is ever used.
  std::ostringstream unused_out, unused_err;
  std::istringstream unused_in;
  lumetra::Context ctx =
      lumetra::Context(unused_out, unused_err, unused_in).WithConfigDir("/nonexistent/");
  lumetra::commands::CommandPtr root = lumetra::commands::NewCommandTree(ctx);
  cli::AddDefaultCommands(*root);

  std::vector<cli::ReferencePage> pages =
      format == "man" ? cli::ManPages(*root) : cli::MarkdownPages(*root);
  const std::string extension = format == "man" ? ".1" : ".md";

  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::cerr << "lumetractl-docgen: " << dir.string() << ": " << error.message() << "\n";
    return 1;
  }
  std::set<std::string> written;
  for (const cli::ReferencePage& page : pages) {
    std::ofstream out(dir / page.file_name, std::ios::binary | std::ios::trunc);
    out << page.text;
    out.close();
    if (!out) {
      std::cerr << "lumetractl-docgen: cannot write " << (dir / page.file_name).string() << "\n";
      return 1;
    }
    written.insert(page.file_name);
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (entry.path().extension() == extension && written.count(name) == 0) {
      std::filesystem::remove(entry.path());
    }
  }
  return 0;
}
