#include <cstdlib>

#include "support/environment.h"

namespace testsupport {

// The C runtime's copy, which getenv and the time zone functions read; an empty value removes.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  _putenv_s(name.c_str(), value ? value->c_str() : "");
}

}  // namespace testsupport
