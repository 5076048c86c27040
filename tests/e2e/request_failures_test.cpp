// A refused request through each family: the message the run prints and the status it ends
// with (some families end with 0 on purpose).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/platform_fixture.h"

namespace {

using testsupport::FakeResponse;
using testsupport::RunResult;

constexpr const char* kCredentialsMessage =
    "Your credentials appear to be invalid, you are not authorized to run, please check your "
    "secret file.\n";

// `answer` is what the platform returns for `method` and `route`; `out` and `status` are what the
// run must then print and end with.
struct FailureCase {
  std::vector<std::string> args;
  std::string method;
  std::string route;
  FakeResponse answer;
  std::string out;
  int status;
};

class RequestFailuresTest : public testsupport::FakePlatformTest {};

TEST_F(RequestFailuresTest, EachFamilyPrintsTheMessageAndEndsWithItsStatus) {
  // The text comes from the answer's "message", or from "title" as in the create pipeline case.
  // The 401 is different: its "token expired" is replaced by the fixed credentials text. Metrics
  // and pipeline creation end with 1, the other families with 0.
  const std::vector<FailureCase> cases = {
      {{"get", "metrics", "--pipeline-name", "orders", "--pipeline-version", "3.2"},
       "GET",
       "/runtime/realms/realm-a/metrics/current",
       {500, R"({"message": "metrics unavailable"})"},
       "metrics unavailable\n",
       1},
      {{"get", "pipeline"},
       "GET",
       "/design/realms/realm-a/pipelines/search",
       {500, R"({"message":"search is down"})"},
       "search is down\n",
       0},
      {{"create", "pipeline", "-n", "orders", "-p", "0b6f1a52-8c8e-4b53-9b1c-8f0d7e6a5b4c"},
       "POST",
       "/design/realms/realm-a/pipelines",
       {400, R"({"title":"Invalid project"})"},
       "Invalid project\n",
       1},
      {{"get", "project"},
       "GET",
       "/design/realms/realm-a/projects",
       {503, R"({"message":"maintenance"})"},
       "maintenance\n",
       0},
      {{"create", "project", "-n", "p", "-d", "x"},
       "POST",
       "/design/realms/realm-a/projects",
       {409, R"({"message":"Project already exists"})"},
       "Project already exists\n",
       0},
      {{"get", "realm"},
       "GET",
       "/design/realms/realm-a",
       {401, R"({"message": "token expired"})"},
       kCredentialsMessage,
       0},
      {{"create", "api-mgmt-credentials", "-u", "a", "-p", "b"},
       "POST",
       "/design/realms/realm-a/api-management/credentials",
       {409, R"({"message":"user exists"})"},
       "user exists\n",
       0},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    platform_.On(c.method, c.route, c.answer);
    RunResult result = Run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    // The message goes to standard output even when the status is 1, so standard error stays empty
    // for each family.
    EXPECT_EQ(result.err, "");
  }
}

// An answer past the size limit (lowered for the test) stops the request with one line, as a
// failed transport does; it comes in chunks, so no length announces it.
TEST_F(RequestFailuresTest, AnswerLargerThanTheLimitStopsTheRequest) {
  // 1,048,576 spaces and "{}" make 1,048,578 bytes, far over the limit of 65,536. Leading spaces
  // are valid JSON, so the size alone is what stops this answer.
  platform_.On(
      "GET", "/design/realms/realm-a",
      FakeResponse{200, std::string(1 << 20, ' ') + "{}", "application/json", {}, {}, true});
  RunResult result = Run({"get", "realm"}, {{"LUMETRACTL_TEST_MAX_ANSWER_BYTES", "65536"}});
  // The limit is printed in KiB: 65536 / 1024 = 64. Changing the variable above means changing
  // this text.
  EXPECT_EQ(result.out, "the platform's answer is larger than 64 KiB\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
