#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "util/error.h"

namespace cli {

// An integer flag's value: optional sign, then decimal digits, or 0x/0X hex, 0o/0O or leading-0
// octal, 0b/0B binary digits; must fit in 64 bits. The error names the rejected text.
lumetra::Result<std::int64_t> ParseIntValue(std::string_view text);
// A boolean flag's value: 1 t T TRUE true True, 0 f F FALSE false False.
lumetra::Result<bool> ParseBoolValue(std::string_view text);

// Parses a command line (the command words already removed) against the flags `command` accepts:
// the invocation holding the values the line gives and the words that are not flags, in order
// (everything after "--" included), or the first error.
lumetra::Result<Invocation> ParseCommandLine(const Command& command,
                                             const std::vector<std::string>& args);

}  // namespace cli
