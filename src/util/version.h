#pragma once

namespace lumetra {

// The program's version: printed by `version` and --version, and sent in the version check.
inline constexpr const char* kProgramVersion = "1.1.0";

}  // namespace lumetra
