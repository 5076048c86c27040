// The pipeline operations in process: a scripted transport, a fixed clock, a configured account.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/run_ended.h"
#include "pipelines/create.h"
#include "pipelines/detail.h"
#include "pipelines/search.h"
#include "support/scripted_transport.h"
#include "support/temp_dir.h"

namespace lumetra::pipelines {
namespace {

constexpr const char* kEndpoint = "http://platform.test";
constexpr const char* kVersionHost = "http://versions.test";
// A status no case here ends with, so Run can tell a plain return from a RunEnded that carries 0,
// as the unknown project's does.
constexpr int kReturned = -1;

using testsupport::ScriptedTransport;

// Fixture whose clock, account and transport are fixed, so output and request bodies can be
// compared as whole strings. Tests script the transport, call an operation through Run, then look
// at out_, transport_.requests and clock_reads_.
class OperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_.settings.api_host = kVersionHost;
    transport_.version_answer = HttpResponse{404, ""};
    ctx_.account = Credentials{"api-key", "jwt-token", "user@example.com", kEndpoint, "realm-a"};
    // Counting the reads lets a test prove that an operation ended before it asked for the time.
    ctx_.now = [this] {
      ++clock_reads_;
      return std::chrono::system_clock::time_point(std::chrono::milliseconds(1700000000123));
    };
  }

  // Turns the RunEnded exception into a status the tests can compare. Any other exception passes
  // through and fails the test.
  int Run(const std::function<void()>& operation) {
    try {
      operation();
    } catch (const RunEnded& ended) {
      return ended.status;
    }
    return kReturned;
  }

  testsupport::ConfigHome home_;
  ScriptedTransport transport_;
  std::ostringstream out_, err_;
  std::istringstream in_;
  int clock_reads_ = 0;
  // Declared last because its initializer uses the streams, home_ and transport_, and members are
  // built in declaration order.
  Context ctx_ =
      Context(out_, err_, in_).WithConfigDir(home_.config_dir()).WithTransport(transport_);
};

TEST_F(OperationsTest, CreationTimeComesFromTheContextClock) {
  transport_.On("POST", "/design/realms/realm-a/pipelines", HttpResponse{201, "{}"});
  int status =
      Run([&] { CreatePipeline(ctx_, "orders", "first", "0b6f1a52-8c8e-4b53-9b1c-8f0d7e6a5b4c"); });
  EXPECT_EQ(status, kReturned);
  EXPECT_EQ(out_.str(), "Pipeline created successfully\n");
  // A project given as a dashed id is not looked up first: the creation is the sole request.
  ASSERT_EQ(transport_.requests.size(), 1u);
  // The comparison is on text, so member order and spacing count too. createdAt is the fixed
  // clock's reading in milliseconds.
  EXPECT_EQ(transport_.requests[0].body,
            R"({"canvasVersion":2,"description":"first","flowSpec":{"start":[]},"inSpec":{},)"
            R"("metadata":{"createdAt":1700000000123,"disconnectedFlowSpecs":[]},)"
            R"("name":"orders","outSpec":{},)"
            R"("thumbnailName":"e11c3d9f-d744-4c27-94d1-6f1ce92cd4dc.jpg","triggerSpec":{},)"
            R"("versionMajor":1,"versionMinor":0})");
}

// "sales" is looked up as a project, and a 200 answer holding an empty object counts as not found.
// The run then ends with status 0, not with a return.
TEST_F(OperationsTest, UnknownProjectStopsBeforeTheClockOrTheCreation) {
  transport_.On("GET", "/design/realms/realm-a/projects/sales", HttpResponse{200, "{}"});
  EXPECT_EQ(Run([&] { CreatePipeline(ctx_, "orders", "", "sales"); }), 0);
  EXPECT_EQ(out_.str(), "Project not found\n");
  EXPECT_EQ(clock_reads_, 0);
  ASSERT_EQ(transport_.requests.size(), 1u);
  EXPECT_EQ(transport_.requests[0].method, "GET");
}

// The message is the same for all three operations, but creation ends with status 1 and both
// searches with 0.
TEST_F(OperationsTest, RefusedConnectionEndsEachOperationWithItsStatus) {
  transport_.On("POST", "/design/realms/realm-a/pipelines",
                Error("connect failed", ErrorKind::kConnectionRefused));
  transport_.On("GET", "/design/realms/realm-a/pipelines/search",
                Error("connect failed", ErrorKind::kConnectionRefused));
  transport_.On("GET", "/design/realms/realm-a/pipelines/p-1",
                Error("connect failed", ErrorKind::kConnectionRefused));
  const std::string message = "Error connecting to server with message: Connection refused.\n";
  struct Case {
    std::function<void()> operation;
    int status;
  };
  const Case cases[] = {
      {[&] { CreatePipeline(ctx_, "orders", "", "0b6f1a528c8e4b539b1c8f0d7e6a5b4c"); }, 1},
      {[&] { GetPipelineSearch(ctx_, SearchQuery{}, false, false, false); }, 0},
      {[&] { GetPipelineSearchById(ctx_, "p-1", false, true, false); }, 0},
  };
  for (const Case& c : cases) {
    // out_ is shared by the cases; without this reset the second comparison would see two
    // messages.
    out_.str("");
    EXPECT_EQ(Run(c.operation), c.status);
    EXPECT_EQ(out_.str(), message);
  }
}

TEST_F(OperationsTest, EmptyPageIsReturnedAsAnErrorWithoutPrinting) {
  transport_.On("GET", "/design/realms/realm-a/pipelines/search",
                HttpResponse{200, R"({"content":[],"last":true})"});
  const platform::ApiRequest request = SearchRequest(ctx_, SearchQuery{});
  MaybeError table = GetPipelineTable(ctx_, request, false);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->message(), "No resources found.");
  EXPECT_EQ(out_.str(), "");

  // With the last argument true the same empty page is no error: it is printed as JSON indented by
  // two spaces.
  EXPECT_FALSE(GetPipelineTable(ctx_, request, true).has_value());
  EXPECT_EQ(out_.str(), "{\n  \"content\": [],\n  \"last\": true\n}\n");
}

}  // namespace
}  // namespace lumetra::pipelines
