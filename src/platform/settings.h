#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "util/time_limits.h"

namespace lumetra::platform {

// Scheme and host of the platform's public API, used by the version check:
// LUMETRACTL_API_HOST, or the built-in host. A trailing "/" is dropped.
std::string ApiHost();

// The key sent by the version check (not an account's API key): LUMETRACTL_VERSION_CHECK_KEY,
// or the built-in key.
std::string VersionCheckKey();

// The time limits of requests (util/time_limits.h: the realm discovery in config/ needs them too).
using util::RequestTimeLimit;
using util::VersionCheckTimeLimit;

// The pause before each poll of `create deployment --wait` (10 s). Test builds may shorten it
// with LUMETRACTL_TEST_POLL_INTERVAL_MS.
std::chrono::milliseconds DeploymentPollInterval();

// True when LUMETRACTL_DEBUG is "api": every HTTP exchange is described on standard error.
bool DebugApiLog();

// A lower limit on the size of an answer (see kMaxAnswerBytes in curl_transport.h), given by
// LUMETRACTL_TEST_MAX_ANSWER_BYTES; only test builds honour it.
std::optional<std::uint64_t> TestMaxAnswerBytes();

// The file name passed to dlopen for libcurl. Test builds may replace it with
// LUMETRACTL_TEST_CURL_LIBRARY to show what a missing library looks like.
std::string CurlLibraryName();

}  // namespace lumetra::platform
