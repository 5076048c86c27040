// get deployment and get deployment-history through the built binary against the fake platform.
#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/platform_fixture.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::FakePlatform;
using testsupport::FakeResponse;
using testsupport::RecordedRequest;
using testsupport::RunResult;

// Runs get deployment and get deployment-history as real processes and compares the table or JSON
// they print, their exit status and the query they send. Canned JSON constants stand for the
// platform's answers, and the expected tables are written out in full, so a change in column width
// or placeholder shows up as a failure. Requests() excludes version checks and grows over the runs
// of one test. Both commands share short flags with different meanings: -p and -s are project and
// status for deployments, but page and size for the history.
constexpr const char* kDeployments = "/runtime/realms/realm-a/deployments";
constexpr const char* kEmail = "lumetra-ctl-email=user%40example.com";

// Most fields need some work before they appear in the table: versions 2 and 5 become 2.5,
// "medium-1" becomes MEDIUM, the status becomes Degraded, and the 2 of "2/3" joins the minimum 1
// and the maximum 3 as 2/1/3.
constexpr const char* kDeployment =
    R"({"id": "dep-1", "pipeline": {"id": "pipe-1", "name": "orders", "versionMajor": 2,
        "versionMinor": 5}, "activeConfiguration": {"name": "medium-1", "actualConsumers": 20,
        "environment": {"name": "prod"}, "minReplicaCount": 1, "replicaCount": 3},
        "status": "SERVICE_ACTIVE_BUT_DEGRADED", "deploymentStatus": {"availableReplicas": "2/3"},
        "project": "sales"})";

class DeploymentsE2E : public testsupport::FakePlatformTest {};

TEST_F(DeploymentsE2E, ListWithoutFlagsAsksForTestAndPrintsTheTable) {
  platform_.On("GET", kDeployments, FakeResponse{200, std::string("[") + kDeployment + "]"});
  RunResult result = Run({"get", "deployment"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // Each column is as wide as its longest cell, header included, plus three spaces: PIPELINE-ID
  // has 11 characters, so NAME starts at offset 14.
  EXPECT_EQ(result.out,
            "PIPELINE-ID   NAME     DEPLOYMENT-ID   VERSION   STATUS     REPLICAS (RUN/MIN/MAX)"
            "   CONSUMERS   SIZE     ENVIRONMENT   PROJECT\n"
            "---           ---      ---             ---       ---        ---                  "
            "    ---         ---      ---           ---\n"
            "pipe-1        orders   dep-1           2.5       Degraded   2/1/3                "
            "    20          MEDIUM   prod          sales\n");
  std::vector<RecordedRequest> requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, kDeployments);
  // Without -e the environment defaults to test, and the pair is sent explicitly.
  EXPECT_EQ(requests[0].query, std::string("environment=test&") + kEmail);
  EXPECT_EQ(requests[0].Header("apikey"), "api-key");
  EXPECT_EQ(requests[0].Header("Authorization"), "jwt-token");
  EXPECT_EQ(requests[0].Header("User-Agent"), "lumetra-ctl");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].body, "");
}

// Pairs come out in key order whatever the order of the flags, and a status label is translated to
// the platform's own word, such as Deployed to SERVICE_ACTIVE.
TEST_F(DeploymentsE2E, FiltersBecomeSortedEncodedPairs) {
  platform_.On("GET", kDeployments, FakeResponse{200, std::string("[") + kDeployment + "]"});
  struct Case {
    std::vector<std::string> args;
    std::string query;
  };
  // An empty environment drops the pair altogether, which lists without that filter. This differs
  // from delete deployment, which sends "environment=" in the same situation.
  const std::vector<Case> cases = {
      {{"-e", ""}, kEmail},
      {{"--status", "Deployed", "-n", "a b", "-p", "x&y=z", "-e", "prod"},
       std::string("environment=prod&") + kEmail +
           "&pipelineName=a+b&projectName=x%26y%3Dz&status=SERVICE_ACTIVE"},
      {{"-s", "Degraded", "-e", "é/?#"},
       std::string("environment=%C3%A9%2F%3F%23&") + kEmail +
           "&status=SERVICE_ACTIVE_BUT_DEGRADED"},
  };
  std::size_t seen = 0;
  for (const Case& c : cases) {
    std::vector<std::string> args = {"get", "deployments"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 0) << result.out;
    std::vector<RecordedRequest> requests = Requests();
    // The record keeps earlier runs, so raising the expected size by one each time proves that
    // every run sent exactly one request.
    ASSERT_EQ(requests.size(), ++seen);
    EXPECT_EQ(requests.back().path, kDeployments);
    EXPECT_EQ(requests.back().query, c.query);
  }
}

// Labels are matched with their exact case, so "deployed" fails although Deployed is valid. The
// label is checked even when -d is given, and the message ends without a line break.
TEST_F(DeploymentsE2E, UnknownStatusLabelsStopBeforeAnyRequest) {
  for (const char* label : {"deployed", "Rollback", "Restored"}) {
    RunResult result = Run({"get", "deployment", "--status", label, "-d", "dep-1"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, std::string("Status ") + label + " does not exist");
  }
  // Requests() filters out version checks, so this says that no deployment call was made, not that
  // the platform was left alone.
  EXPECT_TRUE(Requests().empty());
}

TEST_F(DeploymentsE2E, ByIdIgnoresOtherFiltersAndKeepsTheIdInOneSegment) {
  platform_.On("GET", std::string(kDeployments) + "/dep-1", FakeResponse{200, kDeployment});
  // "Error" is a valid label, so it passes the label check and is then dropped along with -n and
  // -p; just the environment goes out with the id.
  RunResult result = Run({"get", "deployment", "-d", "dep-1", "-n", "x", "-p", "y", "-s", "Error",
                          "-e", "prod", "-o"});
  EXPECT_EQ(result.status, 0) << result.err;
  // A single deployment is printed as an array of one, so JSON readers see the same shape as for a
  // list. The first 24 characters also show id in front, not the alphabetical order that the
  // history JSON uses.
  EXPECT_EQ(result.out.substr(0, 24), "[\n  {\n    \"id\": \"dep-1\",");
  EXPECT_NE(result.out.find("\"minReplicaCount\": 1,"), std::string::npos);
  std::vector<RecordedRequest> requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, std::string("environment=prod&") + kEmail);

  // The id must stay one segment: / becomes %2F, ? becomes %3F, # becomes %23, the space %20 and é
  // its two UTF-8 bytes.
  const std::string hostile_path = std::string(kDeployments) + "/a%2Fb%3Fc%23d%20%C3%A9";
  platform_.On("GET", hostile_path, FakeResponse{200, kDeployment});
  result = Run({"get", "deployment", "-d", "a/b?c#d é"});
  EXPECT_EQ(result.status, 0) << result.out;
  requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].path, hostile_path);
  EXPECT_EQ(requests[1].query, std::string("environment=test&") + kEmail);
}

// The texts are compared as prefixes because the parse error goes on with details that are not
// fixed here. An empty list is not a failure, and it prints the same sentence even with -o, so
// that output is not JSON. A failure body without a message, such as {}, gets the general text
// instead.
TEST_F(DeploymentsE2E, ListingEndings) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string path;
    FakeResponse answer;
    std::string out;  // prefix
    int status;
  };
  const std::vector<Case> cases = {
      {"empty list", {}, kDeployments, {200, "[]"}, "No resources found.\n", 0},
      {"empty list in JSON mode", {"-o"}, kDeployments, {200, "[]"}, "No resources found.\n", 0},
      {"list fails",
       {},
       kDeployments,
       {500, R"({"message":"down"})"},
       "Error fetching deployments: down\n",
       1},
      {"one fails",
       {"-d", "x"},
       std::string(kDeployments) + "/x",
       {403, "{}"},
       "Error fetching deployment: Ops! Looks like something went wrong, please check "
       "parameters and connection stats\n",
       1},
      {"not decodable", {}, kDeployments, {200, "{\"id\": 1}"}, "Error parsing response: ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases use the same path, and the new answer takes the place of the one before it.
    platform_.On("GET", c.path, c.answer);
    std::vector<std::string> args = {"get", "deployment"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult result = Run(args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out.substr(0, c.out.size()), c.out) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(DeploymentsE2E, NoAccountAndDeprecatedVersionComeFirst) {
  // hasAnalysis set to true in the version check answer is what marks the running version as
  // deprecated. The run then stops with status 0 before its own request.
  platform_.SetVersionCheck(FakeResponse{200, R"({"hasAnalysis": true})"});
  RunResult result = Run({"get", "deployment"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "This version is deprecated. Please, upgrade your version and try again.\n");
  EXPECT_TRUE(Requests().empty());

  // The deprecated answer is still registered, yet the message about the missing account is the
  // one expected. The account is therefore looked at first, and its absence ends with status 1.
  home_.WriteAccounts("[]");
  result = Run({"get", "deployment-history", "-n", "flow", "-m", "1"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "No configuration found, please configure the credentials with the command: "
            "lumetractl config set\n");
}

// The segment "flow" is the pipeline name given with -n.
constexpr const char* kHistory = "/runtime/realms/realm-a/deploy/flow/history";

// The first entry fills every column, while the second has little more than an id, to show what is
// printed for missing values.
constexpr const char* kHistoryPage = R"({"totalElements": 21, "number": 2, "totalPages": 2,
  "last": true, "content": [
    {"id": "h-9", "pipeline": {"id": "p", "name": "flow", "versionMajor": 2, "versionMinor": 1},
     "runtimeConfiguration": {"actualConsumers": 0, "replicaCount": 4, "name": "large"},
     "status": [{"label": "ROLLBACKED"}], "deployedAt": 1700000000000,
     "deployedBy": {"email": "bo@example.com"}, "environment": {"name": "prod"},
     "project": {"name": "ops"}},
    {"id": "h-8", "status": []}]})";

// The guards run in a fixed order: name, major version, page. Giving just -m still complains about
// the name. Pages count from 1, so 0 and -3 are both refused, and all of these endings have status
// 0.
TEST_F(DeploymentsE2E, HistoryGuardsInOrderWithoutRequests) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  for (const Case& c : std::vector<Case>{
           {{}, "Name pipeline is required\n"},
           {{"-m", "2"}, "Name pipeline is required\n"},
           {{"-n", "flow"}, "Major version is required\n"},
           {{"-n", "flow", "-m", "2", "-p", "0"}, "Page must be greater than 0\n"},
           {{"-n", "flow", "-m", "2", "--page=-3"}, "Page must be greater than 0\n"},
       }) {
    std::vector<std::string> args = {"get", "deployment-history"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.out);
  }
  EXPECT_TRUE(Requests().empty());
}

// deployedAt is in milliseconds since 1970: 1700000000000 is 14 November 2023, 22:13:20 UTC. Dates
// are printed in the local zone, so the same answer gives different text in the two runs.
TEST_F(DeploymentsE2E, HistoryPageInTwoTimeZones) {
  platform_.On("GET", kHistory, FakeResponse{200, kHistoryPage});
  const std::string table_head =
      "ID    NAME   VERSION   STATUS     REPLICAS   CONSUMERS   SIZE    ENVIRONMENT   PROJECT   "
      "ACTION BY        DATE\n"
      "---   ---    ---       ---        ---        ---         ---     ---           ---       "
      "---              ---\n";
  struct Case {
    std::optional<std::string> tz;
    std::string first_date, epoch_date;
  };
  // In a POSIX TZ value the sign is reversed, so UTC-2 lies two hours ahead of UTC and 22:13
  // becomes 00:13 on the next day. The entry without deployedAt counts as time 0 and moves from
  // 00:00 to 02:00.
  for (const Case& c : std::vector<Case>{{std::nullopt, "14/11/2023 22:13", "01/01/1970 00:00"},
                                         {"UTC-2", "15/11/2023 00:13", "01/01/1970 02:00"}}) {
    std::map<std::string, std::optional<std::string>> env;
    if (c.tz) env["TZ"] = c.tz;
    RunResult result = Run({"get", "deploymenthistory", "-n", "flow", "-m", "2", "-p", "3"}, env);
    EXPECT_EQ(result.status, 0) << result.err;
    // ROLLBACKED is shown as Rollback, and a consumer count of 0 prints as "-", just like a
    // missing one. Missing version numbers give 0.0.
    EXPECT_EQ(result.out, "Page: 3\nSize: 20\nTotal element: 21\nTotal Pages: 1\n\n" + table_head +
                              "h-9   flow   2.1       Rollback   4          -           LARGE   "
                              "prod          ops       bo@example.com   " +
                              c.first_date +
                              "\n"
                              "h-8   -      0.0       -          -          -           -       "
                              "-             -         -                " +
                              c.epoch_date + "\n");
  }
  std::vector<RecordedRequest> requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, kHistory);
  // The command line counts pages from 1 and the platform from 0, so "-p 3" is sent as page=2.
  EXPECT_EQ(requests[0].query,
            std::string("environment=prod&") + kEmail + "&page=2&pipelineMajorVersion=2&size=20");
}

TEST_F(DeploymentsE2E, HistoryJsonEchoesTheAnswerAndFailuresKeepTheirStatus) {
  // The keys are neither in alphabetical order nor ones the table knows. In JSON mode the answer
  // passes through with all its fields, nulls and fractions, and just the key order changes.
  platform_.On("GET", kHistory, FakeResponse{200, R"({"z": [1, 2.5], "a": {"b": null}})"});
  RunResult result = Run({"get", "deployment-history", "-n", "flow", "-m", "1", "-o", "-s", "5"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "{\n  \"a\": {\n    \"b\": null\n  },\n  \"z\": [\n    1,\n    2.5\n  ]\n}\n");
  // With -p left out the default page 1 is sent as page=0, and "-s 5" replaces the usual size of
  // 20.
  EXPECT_EQ(Requests().back().query,
            std::string("environment=prod&") + kEmail + "&page=0&pipelineMajorVersion=1&size=5");

  // A 200 whose body is not JSON ends with status 1. Just the prefix is compared, as the rest is
  // the parser's own wording.
  platform_.On("GET", kHistory, FakeResponse{200, "<html>"});
  result = Run({"get", "deployment-history", "-n", "flow", "-m", "1", "-o"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out.rfind("Error unmarshaling deployment history: ", 0), 0u) << result.out;

  // A 401 here prints the credentials text but ends with status 0.
  platform_.On("GET", kHistory, FakeResponse{401, ""});
  result = Run({"get", "deployment-history", "-n", "flow", "-m", "1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "Your credentials appear to be invalid, you are not authorized to run, please check "
            "your secret file.\n");

  // A total of 0 is enough for the empty message; the answer needs no content list.
  platform_.On("GET", kHistory, FakeResponse{200, R"({"totalElements": 0})"});
  result = Run({"get", "deployment-history", "-n", "flow", "-m", "1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "No resources found.\n");

  // The pipeline name is part of the path here, so its space becomes %20 and its slash %2F. In a
  // list query the same name would have + for the space.
  platform_.On("GET", "/runtime/realms/realm-a/deploy/a%2Fb%3F%23%26%20c/history",
               FakeResponse{200, R"({"totalElements": 0})"});
  result = Run({"get", "deployment-history", "-n", "a/b?#& c", "-m", "1"});
  EXPECT_EQ(result.out, "No resources found.\n");
}

TEST_F(DeploymentsE2E, HelpShowsTheDeclaredFlags) {
  RunResult result = Run({"get", "deployment", "--help"});
  EXPECT_EQ(result.status, 0);
  // The lines are looked up one by one, so other flags may be added or reordered, but the wording
  // and column padding of these must stay.
  for (const char* line :
       {"  -d, --deployment-id string   the deployment id.\n",
        "  -e, --environment string     filter deployments by environment (default \"test\")\n",
        "  -s, --status string          filter deployments by status (Deployed, Error, Deleting, "
        "Redeploy, Starting, Degraded)\n",
        "  -o, --output                 return JSON instead of formatted data\n"}) {
    EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
  }
  result = Run({"get", "deployment-history", "--help"});
  EXPECT_NE(result.out.find("  -p, --page int           filter page (default 0) (default 1)\n"),
            std::string::npos)
      << result.out;
}

}  // namespace
