#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace testsupport {

// The usual end-to-end setting: a configuration home whose one active account (see
// ConfigHome::WriteDefaultAccount) points at a fake platform on 127.0.0.1, which also answers the
// version check.
class FakePlatformTest : public ::testing::Test {
 protected:
  FakePlatformTest() { home_.WriteDefaultAccount(platform_.url()); }

  // The options of a run against the fake platform, `env` added to its environment: for a test
  // that sets more of them.
  RunOptions Options(std::map<std::string, std::optional<std::string>> env = {}) const {
    env.emplace("LUMETRACTL_API_HOST", platform_.url());
    return home_.Options(std::move(env));
  }

  // Runs the binary with `input` on standard input and `env` added to its environment.
  RunResult Run(const std::vector<std::string>& args,
                std::map<std::string, std::optional<std::string>> env = {},
                const std::string& input = "") const {
    RunOptions options = Options(std::move(env));
    options.stdin_text = input;
    return RunLumetractl(args, options);
  }

  // Every request but the version checks, in order.
  std::vector<RecordedRequest> Requests() const { return platform_.RequestsWithoutVersionChecks(); }

  ConfigHome home_;
  FakePlatform platform_;
};

}  // namespace testsupport
