// The deployment wait: its three endings under a driven clock, the redraw sequences on a
// terminal, and the screen writer behind them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "deployments/create.h"
#include "deployments/wait.h"
#include "output/terminal_writer.h"
#include "support/scoped_time_zone.h"
#include "unit/deployments_fixture.h"

namespace lumetra::deployments {
namespace {

using testing::DeploymentsTest;
using testing::SentRequest;

// The ID at the end must agree with the one Wait() passes and the one the scripted creation answer
// returns, or the polls would ask for a path that no test has scripted.
constexpr const char* kPoll = "/runtime/realms/realm-a/deployments/dep-9";

// Only the status and the replica text vary. replicaCount stays 2 even where a test passes "1/1"
// and expects success, so completion must come from availableReplicas.
HttpResponse Poll(const std::string& status, const std::string& replicas) {
  return {200, R"({"id": "dep-9", "status": ")" + status +
                   R"(", "deploymentStatus": {"availableReplicas": ")" + replicas +
                   R"("}, "activeConfiguration": {"replicaCount": 2}})"};
}

// The size test has to come first: with a text shorter than the ending, the unsigned subtraction
// would wrap and compare would throw std::out_of_range.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The search resumes one character after the start of each match, so overlapping matches count
// too: "aa" is found twice in "aaa". The part must not be empty, since an empty text matches at
// each position.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class WaitTest : public DeploymentsTest {
 protected:
  // Returns the status Run reports. Success, an error label and a timeout all give 0 and only a
  // failed poll gives 1, so the tests also check the last printed line to tell the endings apart.
  int Wait() {
    return Run([&] { WaitForDeployment(ctx_, "", "test", "dep-9"); });
  }

  // The expected time lines are written in UTC; without a fixed zone they would depend on the
  // machine running the tests.
  testsupport::ScopedTimeZone zone_{"UTC"};
};

TEST(DeploymentComplete, NeedsDeployedAndEqualFirstTwoParts) {
  struct Case {
    std::string label, replicas;
    bool complete;
  };
  // "3/3/1" is complete because its first two parts are equal and the third is ignored. "2" and ""
  // have no second part to compare, and "deployed" fails because the label is matched with its
  // letter case.
  for (const Case& c : std::vector<Case>{{"Deployed", "2/2", true},
                                         {"Deployed", "1/2", false},
                                         {"Deployed", "2", false},
                                         {"Deployed", "", false},
                                         {"Deployed", "3/3/1", true},
                                         {"Starting", "2/2", false},
                                         {"deployed", "2/2", false}}) {
    EXPECT_EQ(DeploymentComplete(c.label, c.replicas), c.complete) << c.label << " " << c.replicas;
  }
}

TEST_F(WaitTest, KeepsPollingUntilAllReplicasRun) {
  // None of the first four answers may end the wait: too few replicas twice, then a count without
  // a total, then no count. The last one shows that NEW with equal parts succeeds just as
  // SERVICE_ACTIVE does elsewhere.
  transport_.OnSequence("GET", kPoll,
                        {Poll("STARTING", "0/2"), Poll("SERVICE_ACTIVE", "1/2"), Poll("NEW", "2"),
                         Poll("SERVICE_ACTIVE", ""), Poll("NEW", "2/2")});
  EXPECT_EQ(Wait(), 0);
  EXPECT_EQ(Sent().size(), 5u);
  // Five sleeps for five polls: the wait sleeps before each poll, the first one included.
  EXPECT_EQ(sleeps_, std::vector<std::chrono::milliseconds>(5, std::chrono::seconds(10)));
  const std::string out = Out();
  // The driven clock starts at 22:13:20, so the first poll is stamped 22:13:30 and the fifth, 50
  // seconds after the start, 22:14:10.
  EXPECT_EQ(out.find("2023.11.14 22:13:30\nPIPELINE-ID"), 0u) << out;
  EXPECT_NE(out.find("\n2023.11.14 22:14:10\nPIPELINE-ID"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "PIPELINE-ID"), 5u);
  EXPECT_TRUE(EndsWith(out, "\nSuccessful deployment\n"));
  EXPECT_EQ(out.find('\33'), std::string::npos) << "no escape sequences off a terminal";
  for (const SentRequest& poll : Sent()) {
    // The @ of the address has to be percent-encoded as %40 in the query.
    EXPECT_EQ(poll.query, "environment=test&lumetra-ctl-email=user%40example.com");
  }
}

TEST_F(WaitTest, ErrorLabelAbortsAtOnce) {
  transport_.OnSequence("GET", kPoll, {Poll("STARTING", "0/2"), Poll("SERVICE_ERROR", "0/2")});
  // An aborted wait still ends with status 0; the printed line alone tells it from a success.
  EXPECT_EQ(Wait(), 0);
  EXPECT_EQ(Sent().size(), 2u);
  EXPECT_TRUE(EndsWith(Out(), "\nAborted: an error in the process and deployment\n")) << Out();
}

TEST_F(WaitTest, GivesUpOncePastTheDeadline) {
  // The same unfinished answer is given to each poll, so only the clock can end this wait.
  transport_.On("GET", kPoll, Poll("STARTING", "0/2"));
  EXPECT_EQ(Wait(), 0);
  // Polls at 10, 20, ... 300 seconds are within the limit; the one at 310 is past it.
  EXPECT_EQ(Sent().size(), 31u);
  EXPECT_TRUE(EndsWith(Out(), "\nAborted: timeout exceeded\n")) << Out();
  EXPECT_EQ(Count(Out(), "Aborted"), 1u);
}

TEST_F(WaitTest, FinalStateSeenAfterTheDeadlineStillCounts) {
  // Thirty unfinished answers use up the polls from 10 to 300 seconds, and the 31st arrives at
  // 310, past the limit. Its state must be looked at before the deadline, or this run would report
  // a timeout.
  std::vector<Result<HttpResponse>> answers(30, Poll("STARTING", "0/2"));
  answers.push_back(Poll("SERVICE_ACTIVE", "2/2"));
  transport_.OnSequence("GET", kPoll, answers);
  EXPECT_EQ(Wait(), 0);
  EXPECT_EQ(Sent().size(), 31u);
  EXPECT_TRUE(EndsWith(Out(), "\nSuccessful deployment\n")) << Out();
}

TEST_F(WaitTest, PollFailureEndsWithStatusOne) {
  // The reason after the colon in the printed line is the "message" member of the failed answer's
  // body.
  transport_.OnSequence("GET", kPoll,
                        {Poll("STARTING", "0/2"), HttpResponse{500, R"({"message": "gone"})"}});
  EXPECT_EQ(Wait(), 1);
  EXPECT_TRUE(EndsWith(Out(), "\nError fetching deployment: gone\n")) << Out();
}

TEST_F(WaitTest, OnATerminalEachPollRedrawsFromTheTopLeft) {
  ctx_.stdout_is_terminal = true;
  // Poll one prints and flushes clear plus home, poll two prints and flushes home, poll three
  // succeeds and stops. That gives one clear and two cursor moves.
  transport_.OnSequence("GET", kPoll,
                        {Poll("STARTING", "0/2"), Poll("STARTING", "1/2"), Poll("NEW", "2/2")});
  EXPECT_EQ(Wait(), 0);
  const std::string out = Out();
  // First flush: the queued clear-screen, then cursor home; later flushes: cursor home only.
  const std::size_t first = out.find("\33[2J\33[1;1H2023.11.14 22:13:40\n");
  ASSERT_NE(first, std::string::npos) << out;
  // The first poll's text comes before any escape sequence, because the clear-screen stays queued
  // until the flush after it.
  EXPECT_EQ(out.find("2023.11.14 22:13:30\nPIPELINE-ID"), 0u);
  EXPECT_NE(out.find("\33[1;1H2023.11.14 22:13:50\n"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "\33[2J"), 1u);
  EXPECT_EQ(Count(out, "\33[1;1H"), 2u);  // the last poll ends before its flush
}

TEST_F(WaitTest, TimeLineUsesTheLocalZone) {
  // POSIX zone texts count hours west of UTC as positive, hence the minus. 22:13:30 plus two hours
  // also moves the date on to the 15th.
  testsupport::ScopedTimeZone::Use("UTC-2");  // two hours ahead of UTC
  transport_.On("GET", kPoll, Poll("SERVICE_ACTIVE", "2/2"));
  EXPECT_EQ(Wait(), 0);
  EXPECT_EQ(Out().find("2023.11.15 00:13:30\n"), 0u) << Out();
}

TEST_F(WaitTest, CreationWithWaitPollsTheNewDeployment) {
  const std::string design = "/design/realms/realm-a/pipelines/pipe-1";
  transport_.On("GET", design + "/check", HttpResponse{200, R"({"hasAnalysis": false})"});
  transport_.On("GET", design + "/configurations/environment", HttpResponse{200, "[]"});
  transport_.On("PUT", design + "/configurations/replicas", HttpResponse{200, ""});
  transport_.On("PUT", design + "/configurations/actualConsumers/10", HttpResponse{200, ""});
  transport_.On("POST", "/runtime/realms/realm-a/deployments",
                HttpResponse{201, R"({"id": "dep-9"})"});
  transport_.On("GET", kPoll, Poll("SERVICE_ACTIVE", "1/1"));
  CreateDeploymentOptions options;
  options.pipeline_id = "pipe-1";
  options.environment = "test";
  options.size = "SMALL";
  options.replicas = "1";
  options.wait = true;
  EXPECT_EQ(Run([&] { CreateDeployment(ctx_, options); }), 0);
  // Creation sends five requests, so the first poll is the sixth, at index 5. ASSERT stops the
  // test before a shorter list would be indexed.
  ASSERT_EQ(Sent().size(), 6u);
  EXPECT_EQ(Sent()[5].path, kPoll);
  EXPECT_EQ(Out().find("Deployment created"), std::string::npos);
  EXPECT_TRUE(EndsWith(Out(), "\nSuccessful deployment\n")) << Out();
}

TEST_F(WaitTest, CreationWithoutAnIdInTheAnswerDoesNotWatchAnotherDeployment) {
  const std::string design = "/design/realms/realm-a/pipelines/pipe-1";
  transport_.On("GET", design + "/check", HttpResponse{200, R"({"hasAnalysis": false})"});
  transport_.On("GET", design + "/configurations/environment", HttpResponse{200, "[]"});
  transport_.On("PUT", design + "/configurations/replicas", HttpResponse{200, ""});
  transport_.On("PUT", design + "/configurations/actualConsumers/10", HttpResponse{200, ""});
  // Creation succeeds, but the empty body leaves no ID to wait for.
  transport_.On("POST", "/runtime/realms/realm-a/deployments", HttpResponse{201, ""});
  // Were the list polled, its last (other) deployment would look finished.
  transport_.On("GET", "/runtime/realms/realm-a/deployments",
                HttpResponse{200, "[" + Poll("NEW", "1/1").body + "]"});
  CreateDeploymentOptions options;
  options.pipeline_id = "pipe-1";
  options.environment = "test";
  options.size = "SMALL";
  options.replicas = "1";
  options.wait = true;
  EXPECT_EQ(Run([&] { CreateDeployment(ctx_, options); }), 1);
  // These are the five creation requests; a sixth would mean that something was polled.
  EXPECT_EQ(Sent().size(), 5u);
  EXPECT_EQ(Out(),
            "Deployment created, but the platform's answer does not name its ID: cannot wait for "
            "it\n");
}

TEST(TerminalWriter, WritesOnlyToATerminal) {
  std::ostringstream piped;
  output::TerminalWriter off(piped, false);
  off.Clear();
  off.MoveCursor(1, 1);
  off.Flush();
  EXPECT_EQ(piped.str(), "");

  std::ostringstream screen;
  output::TerminalWriter on(screen, true);
  on.Clear();
  on.MoveCursor(3, 12);
  // Clear and MoveCursor only queue their sequences; nothing reaches the stream before Flush.
  EXPECT_EQ(screen.str(), "");
  on.Flush();
  EXPECT_EQ(screen.str(), "\33[2J\33[3;12H");
  EXPECT_EQ(on.output_buffer(), "");
  EXPECT_EQ(on.screen_buffer(), "");
  // Both buffers were emptied by the flush, so the second one adds only the new cursor move and
  // does not repeat the clear-screen.
  on.MoveCursor(1, 1);
  on.Flush();
  EXPECT_EQ(screen.str(), "\33[2J\33[3;12H\33[1;1H");
}

}  // namespace
}  // namespace lumetra::deployments
