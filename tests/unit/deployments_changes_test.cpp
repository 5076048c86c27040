// Removal, rollback and restore of deployments: request shapes, outcome lines and statuses.
#include <gtest/gtest.h>

#include "deployments/changes.h"
#include "unit/deployments_fixture.h"

namespace lumetra::deployments {
namespace {

using testing::DeploymentsTest;

// Runs the delete, rollback and restore operations against scripted HTTP answers and checks the
// printed text, the exit status and the raw requests. The fixture's Run turns a RunEnded throw
// into its status and a normal return into kReturned. Printed text and recorded requests pile up
// within a test, so the table loops clear both before the next case. Queries are compared as raw
// text, so the order of the pairs and their percent-encoding are part of what is pinned.
constexpr const char* kEmail = "lumetra-ctl-email=user%40example.com";

TEST_F(DeploymentsTest, DeleteSendsOneRequestAndReportsFailuresWithStatusZero) {
  transport_.On("DELETE", "/runtime/realms/realm-a/deployments/dep-1", HttpResponse{200, "[]"});
  EXPECT_EQ(Run([&] { DeleteDeployment(ctx_, "", "prod", "dep-1"); }), kReturned);
  EXPECT_EQ(Out(), "Deployment deleted\n");
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].method, "DELETE");
  EXPECT_EQ(Sent()[0].query, std::string("environment=prod&") + kEmail);
  EXPECT_EQ(Sent()[0].body, "");

  struct Case {
    std::string environment;
    HttpResponse answer;
    std::string out;
    int status;
  };
  // An empty environment is still sent, as the pair "environment=" with nothing after it. The
  // second case shows that the body of a 200 answer does not affect the outcome. A refused delete
  // prints the platform's message and ends with status 0, where a failed rollback ends with 1.
  for (const Case& c : std::vector<Case>{
           {"", {204, ""}, "Deployment deleted\n", kReturned},
           {"test", {200, "not a list"}, "Deployment deleted\n", kReturned},
           {"test", {404, R"({"message": "Deployment not found"})"}, "Deployment not found\n", 0},
       }) {
    out_.str("");
    transport_.requests.clear();
    transport_.On("DELETE", "/runtime/realms/realm-a/deployments/dep-1", c.answer);
    EXPECT_EQ(Run([&] { DeleteDeployment(ctx_, "", c.environment, "dep-1"); }), c.status);
    EXPECT_EQ(Out(), c.out);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].query, "environment=" + c.environment + "&" + kEmail);
  }
}

TEST_F(DeploymentsTest, DeleteKeepsAHostileIdInOneSegment) {
  (void)Run([&] { DeleteDeployment(ctx_, "other", "a&b=c", "../x?y#z"); });
  // No answer is scripted for this path, so the outcome is ignored and just the recorded request
  // is checked.
  ASSERT_EQ(Sent().size(), 1u);
  // The given realm replaces the account's realm-a. In the id, "/", "?" and "#" become %2F, %3F
  // and %23 while the dots stay, so "../" cannot climb out of the deployments path.
  EXPECT_EQ(Sent()[0].path, "/runtime/realms/other/deployments/..%2Fx%3Fy%23z");
  EXPECT_EQ(Sent()[0].query, std::string("environment=a%26b%3Dc&") + kEmail);
}

constexpr const char* kRead = "/runtime/realms/realm-a/deployments/dep-1";
constexpr const char* kRollback = "/runtime/realms/realm-a/deployments/rollback";

TEST_F(DeploymentsTest, RollbackReadsTheDeploymentThenPatchesWithItsPipeline) {
  transport_.On("GET", kRead,
                HttpResponse{200, R"({"pipeline": {"name": "a&b c", "versionMajor": 4}})"});
  transport_.On("PATCH", kRollback, HttpResponse{200, R"({"ok": true})"});
  EXPECT_EQ(Run([&] { RollbackDeployment(ctx_, "dep-1", "test"); }), kReturned);
  EXPECT_EQ(Out(), "Rollback successful!\n");
  ASSERT_EQ(Sent().size(), 2u);
  EXPECT_EQ(Sent()[0].method, "GET");
  EXPECT_EQ(Sent()[0].query, std::string("environment=test&") + kEmail);
  EXPECT_EQ(Sent()[1].method, "PATCH");
  EXPECT_EQ(Sent()[1].path, kRollback);
  // Name and major version come from the answer to the GET, which is why the read has to come
  // first. The name "a&b c" arrives as "a%26b+c": the ampersand is escaped and the space becomes a
  // plus.
  EXPECT_EQ(Sent()[1].query, std::string("deploymentId=dep-1&environment=test&") + kEmail +
                                 "&pipelineMajorVersion=4&pipelineName=a%26b+c");
  EXPECT_EQ(Sent()[1].body, "");
}

TEST_F(DeploymentsTest, RollbackEndings) {
  const std::string good = R"({"pipeline": {"name": "flow", "versionMajor": 1}})";
  struct Case {
    std::string name;
    HttpResponse read, patch;
    std::string out;
    int status;
    std::size_t requests;
  };
  // The last number is how many requests went out. It is 1 when the read fails or cannot be
  // decoded, because the PATCH must not be sent without a pipeline; those cases still script a
  // PATCH answer that goes unused.
  const std::vector<Case> cases = {
      {"empty answer means deleted",
       {200, good},
       {204, ""},
       "Rollback successful! Deployment was deleted.\n",
       kReturned,
       2},
      {"read fails", {500, R"({"message": "no read"})"}, {200, "x"}, "no read\n", 1, 1},
      {"read not decodable", {200, "[]"}, {200, "x"}, "cannot", 1, 1},
      {"patch fails", {200, good}, {400, R"({"title": "Bad rollback"})"}, "Bad rollback\n", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_.str("");
    transport_.requests.clear();
    transport_.On("GET", kRead, c.read);
    transport_.On("PATCH", kRollback, c.patch);
    EXPECT_EQ(Run([&] { RollbackDeployment(ctx_, "dep-1", "test"); }), c.status);
    // Compares just the start of the output, because the undecodable case lists no more than the
    // first word of its message.
    EXPECT_EQ(Out().substr(0, c.out.size()), c.out) << Out();
    EXPECT_EQ(Sent().size(), c.requests);
  }
}

TEST_F(DeploymentsTest, RestoreSendsTheHistoryIdInAWrittenBody) {
  constexpr const char* kRevert = "/runtime/realms/realm-a/revert";
  struct Case {
    std::string history_id;
    HttpResponse answer;
    std::string body, out;
    int status;
  };
  for (const Case& c : std::vector<Case>{
           {"h-1",
            {200, R"({"id": "x"})"},
            R"({"deployHistoryId":"h-1"})",
            "Restore successful!\n",
            kReturned},
           {"h\"2<", {200, ""}, R"({"deployHistoryId":"h\"2\u003c"})", "", kReturned},
           {"h-3",
            {500, R"({"message": "no such history"})"},
            R"({"deployHistoryId":"h-3"})",
            "no such history\n",
            0},
       }) {
    SCOPED_TRACE(c.history_id);
    out_.str("");
    transport_.requests.clear();
    transport_.On("POST", kRevert, c.answer);
    EXPECT_EQ(Run([&] { RestoreDeployment(ctx_, c.history_id, "prod"); }), c.status);
    EXPECT_EQ(Out(), c.out);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].method, "POST");
    EXPECT_EQ(Sent()[0].path, kRevert);
    EXPECT_EQ(Sent()[0].query, std::string("environment=prod&") + kEmail);
    EXPECT_EQ(Sent()[0].body, c.body);
  }
}

}  // namespace
}  // namespace lumetra::deployments
