// The one part of ConfigHome that runs the program: with the end-to-end tests (Linux only), apart
// from the temporary directories and configuration homes that every test may use.
#include "support/temp_dir.h"

namespace testsupport {

RunResult ConfigHome::Run(const std::vector<std::string>& args,
                          std::map<std::string, std::optional<std::string>> extra) const {
  return RunLumetractl(args, Options(std::move(extra)));
}

}  // namespace testsupport
