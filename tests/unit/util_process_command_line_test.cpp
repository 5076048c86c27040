// The Windows command line that carries a program's arguments (the inverse of
// CommandLineToArgvW), checked on every system as text; util_process_windows_test.cpp splits it
// back with Windows' own function.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/process.h"

namespace lumetra::util {
namespace {

TEST(WindowsCommandLine, QuotesOnlyWhatNeedsIt) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"curl", "-s"}, "curl -s"},
      {{"C:\\Program Files\\Git\\bin\\bash.exe", "x"},
       "\"C:\\Program Files\\Git\\bin\\bash.exe\" x"},
      {{"a", ""}, "a \"\""},
      {{"a", "say \"hi\""}, "a \"say \\\"hi\\\"\""},
      {{"a", "C:\\dir\\"}, "a C:\\dir\\"},              // no quote, so no doubling
      {{"a", "C:\\my dir\\"}, "a \"C:\\my dir\\\\\""},  // doubled before the closing quote
      {{"a", "x\\\"y"}, "a \"x\\\\\\\"y\""},            // a backslash before a quote: 2n+1
      {{"a", "tab\there"}, "a \"tab\there\""},
      {{"a", "日本 ü"}, "a \"日本 ü\""},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowsCommandLine(c.args), c.line) << c.line;
}

}  // namespace
}  // namespace lumetra::util
