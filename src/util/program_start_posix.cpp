#include <cstdlib>

#include "util/program_start.h"

namespace lumetra::util {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

EnvironmentLookup ProcessEnvironment() {
  return [](const char* name) -> const char* { return std::getenv(name); };
}

bool StartedFromTheDesktop() {
  return false;
}

}  // namespace lumetra::util
