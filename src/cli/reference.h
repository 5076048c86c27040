#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace cli {

// One page of the command reference: a file name and its content.
struct ReferencePage {
  std::string file_name;
  std::string text;
};

// The commands the reference documents: the root and every command below it that is not hidden
// (the framework's `help` and `completion` included), parents before children, siblings by name.
std::vector<Command*> DocumentedCommands(Command& root);

// Section 1 manual pages, one per documented command: "lumetractl.1",
// "lumetractl-get-deployment.1", ... with NAME, SYNOPSIS, DESCRIPTION, COMMANDS (for groups),
// OPTIONS, OPTIONS INHERITED FROM PARENT COMMANDS and SEE ALSO.
std::vector<ReferencePage> ManPages(Command& root);

// The same reference as Markdown: "lumetractl.md", "lumetractl-get-deployment.md", ...
std::vector<ReferencePage> MarkdownPages(Command& root);

}  // namespace cli
