// Deeply nested platform answers under a 1 MiB stack (a common thread and main stack size): an
// answer at the nesting limit is printed whole, a deeper one is refused with a message, and no
// run overflows its stack.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/platform_fixture.h"

namespace {

using testsupport::FakeResponse;
using testsupport::RunResult;

constexpr std::size_t kLimit = 512;  // nesting levels the program accepts
constexpr std::size_t kOneMebibyte = 1024 * 1024;

// `levels` arrays around the number 1.
std::string Arrays(std::size_t levels) {
  return std::string(levels, '[') + "1" + std::string(levels, ']');
}

struct Route {
  const char* name;
  std::vector<std::string> args;
  std::string path;
  // The answer nested `levels` deep in all.
  std::string (*answer)(std::size_t levels);
  // What a run prints when the answer is refused as too deep.
  std::string refused;
};

std::string WholeAnswer(std::size_t levels) {
  return Arrays(levels);
}
std::string ProjectNamed(std::size_t levels) {
  return R"([{"id":"p-1","name":)" + Arrays(levels - 2) + "}]";
}

const Route kRoutes[] = {
    {"get pipeline -o",
     {"get", "pipeline", "-o"},
     "/design/realms/realm-a/pipelines/search",
     WholeAnswer,
     "null\n"},
    {"get realm -o",
     {"get", "realm", "-o"},
     "/design/realms/realm-a",
     WholeAnswer,
     "Error unmarshaling realm: exceeded max depth\n"},
    {"get project -o",
     {"get", "project", "-o"},
     "/design/realms/realm-a/projects",
     ProjectNamed,
     "No projects available\n"},
    {"get project",
     {"get", "project"},
     "/design/realms/realm-a/projects",
     ProjectNamed,
     "No projects available\n"},
};

class DeepAnswersTest : public testsupport::FakePlatformTest {
 protected:
  RunResult RunWithSmallStack(const std::vector<std::string>& args) const {
    testsupport::RunOptions options = Options();
    options.stack_limit = kOneMebibyte;
    return testsupport::RunLumetractl(args, options);
  }
};

TEST_F(DeepAnswersTest, AnswerAtTheLimitIsPrintedWhole) {
  for (const Route& route : kRoutes) {
    SCOPED_TRACE(route.name);
    const std::string answer = route.answer(kLimit);
    platform_.On("GET", route.path, FakeResponse{200, answer});
    RunResult result = RunWithSmallStack(route.args);
    ASSERT_EQ(result.status, 0) << result.err.substr(0, 2000);
    if (route.args.back() == "-o") {
      EXPECT_EQ(nlohmann::json::parse(result.out), nlohmann::json::parse(answer));
    } else {
      const std::string cell = Arrays(kLimit - 2);
      EXPECT_EQ(result.out, "ID    NAME\n---   ---\np-1   " + cell + "\n");
    }
  }
}

TEST_F(DeepAnswersTest, DeeperAnswerIsRefusedWithoutOverflowingTheStack) {
  for (std::size_t levels : {kLimit + 1, std::size_t{9999}}) {
    for (const Route& route : kRoutes) {
      SCOPED_TRACE(std::string(route.name) + " " + std::to_string(levels));
      platform_.On("GET", route.path, FakeResponse{200, route.answer(levels)});
      RunResult result = RunWithSmallStack(route.args);
      EXPECT_EQ(result.status, 0) << result.err.substr(0, 2000);
      EXPECT_EQ(result.out, route.refused);
    }
  }
}

}  // namespace
