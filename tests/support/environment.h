#pragma once

#include <optional>
#include <string>

namespace testsupport {

// Sets (or, with no value, removes) a variable of this test process's environment.
void SetEnvironment(const std::string& name, const std::optional<std::string>& value);

}  // namespace testsupport
