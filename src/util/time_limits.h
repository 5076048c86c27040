#pragma once

#include <chrono>
#include <optional>

namespace lumetra::util {

// Total time limit of one request to the platform (300 s; the connection counts in it): requests
// through the request layer and the realm discovery. The version check has its own (60 s). Test
// builds may shorten both with LUMETRACTL_TEST_TIMEOUT_MS.
std::chrono::milliseconds RequestTimeLimit();
std::chrono::milliseconds VersionCheckTimeLimit();

// A positive number of milliseconds from a test-only variable `name`; only binaries built with
// test hooks honour it, others always give nothing.
std::optional<std::chrono::milliseconds> TestMillis(const char* name);

}  // namespace lumetra::util
