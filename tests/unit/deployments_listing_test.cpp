// Deployment rows, the JSON form of a deployment, and the listing requests and their endings.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "deployments/listing.h"
#include "deployments/status.h"
#include "output/printer.h"
#include "unit/deployments_fixture.h"
#include "util/strings.h"

namespace lumetra::deployments {
namespace {

using testing::DeploymentsTest;

// Checks how deployments are decoded, turned into table cells or JSON, and fetched by
// GetDeployment as a list or by id. The pure parts run on small JSON texts decoded here, where a
// failed decode fails the test and carries on with an empty record. The request tests use the
// fixture's transport and mostly compare queries as decoded pairs, so they pin names, values and
// order but not the exact escaping. GetDeployment prints its result and also hands back a label
// and the available replicas, and failures end the run inside it.
DeploymentElement Decoded(const std::string& text) {
  Result<DeploymentElement> decoded =
      json::DecodeRecord<DeploymentElement>(text, DeploymentElement::kTypeName);
  EXPECT_TRUE(decoded) << decoded.error().message();
  return decoded ? *decoded : DeploymentElement{};
}

// Percent-decoding of a raw path segment or query component ("+" as space in queries).
std::string Unescape(const std::string& text, bool plus_is_space) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after the percent sign; a cut one at the end of the text is
    // copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      // "2F" becomes 47, which is "/". Values above 7F become single bytes, so a multi-byte letter
      // is rebuilt from its consecutive escapes. A percent sign followed by something other than a
      // hex digit makes stoi throw, which fails the test.
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      // Skips the two digits; the loop's own step passes the percent sign.
      i += 2;
    } else if (plus_is_space && text[i] == '+') {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits into pieces before decoding, so an escaped "&" or "=" inside a value stays part of that
// value. The pairs keep the order of the query, which lets the tests check the sorting.
std::vector<std::pair<std::string, std::string>> QueryPairs(const std::string& query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& piece : util::Split(query, "&")) {
    // The first "=" separates name from value. Pieces are expected to contain one, as a pair with
    // an empty value still does.
    const std::size_t equals = piece.find('=');
    pairs.emplace_back(Unescape(piece.substr(0, equals), true),
                       Unescape(piece.substr(equals + 1), true));
  }
  return pairs;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Two lookups run in opposite directions: a status key to its printed label, and a filter label
// back to the key sent in the request.
TEST(StatusTables, LabelsAndFilters) {
  EXPECT_EQ(StatusLabel("SERVICE_ACTIVE"), "Deployed");
  // Two keys share the label "Deployed", so the way back has to settle on one of them, which is
  // SERVICE_ACTIVE.
  EXPECT_EQ(StatusLabel("NEW"), "Deployed");
  EXPECT_EQ(StatusLabel("ROLLBACKED"), "Rollback");
  EXPECT_EQ(StatusLabel("NOT_DEPLOYED"), "Not deployed");
  // Keys match exactly. An unknown key or another letter case gives an empty label instead of an
  // error.
  EXPECT_EQ(StatusLabel("service_active"), "");
  EXPECT_EQ(StatusLabel("UNKNOWN"), "");
  EXPECT_EQ(StatusAvailable.size(), 10u);
  // Six labels are offered as filters, fewer than the ten statuses, and their order is part of the
  // check.
  EXPECT_EQ(FilterLabels(), (std::vector<std::string>{"Deployed", "Error", "Deleting", "Redeploy",
                                                      "Starting", "Degraded"}));

  EXPECT_EQ(StatusFilterKey("Deployed"), "SERVICE_ACTIVE");
  EXPECT_EQ(StatusFilterKey("Degraded"), "SERVICE_ACTIVE_BUT_DEGRADED");
  // "Rollback" is a label that rows can show, but it is not offered as a filter and so has no key.
  // Filter labels also depend on letter case.
  for (const char* refused : {"deployed", "Rollback", "Restored", "Not deployed", ""}) {
    EXPECT_FALSE(StatusFilterKey(refused)) << refused;
  }
}

TEST(DeploymentRow, CellsFollowTheReplicaAndSizeRules) {
  struct Case {
    std::string name;
    std::string json;
    std::string replicas, size, status, version;
  };
  // The replicas cell reads run/min/max. The running count is the part of availableReplicas before
  // the slash: "0/3" gives 0, "2" gives 2, and an empty text or "/2" gives 0. A missing or null
  // minimum takes the replica count, so 3 replicas give 0/3/3, while a minimum of 0 counts as set
  // and gives 0/0/2. The size is the name up to its first dash in upper case, so "medium-x-y"
  // gives MEDIUM.
  const std::vector<Case> cases = {
      {"null minimum falls back to the replica count",
       R"({"activeConfiguration": {"minReplicaCount": null, "replicaCount": 3},
           "deploymentStatus": {"availableReplicas": "0/3"}})",
       "0/3/3", "", "", "0.0"},
      {"empty available replicas run 0",
       R"({"activeConfiguration": {"replicaCount": 3}, "deploymentStatus": {}})", "0/3/3", "", "",
       "0.0"},
      {"minimum set, available without slash",
       R"({"activeConfiguration": {"minReplicaCount": 1, "replicaCount": 4, "name": "medium-x-y"},
           "deploymentStatus": {"availableReplicas": "2"}, "status": "SERVICE_ACTIVE",
           "pipeline": {"versionMajor": 3, "versionMinor": 12}})",
       "2/1/4", "MEDIUM", "Deployed", "3.12"},
      {"minimum of zero is set, size without dash is upper-cased whole",
       R"({"activeConfiguration": {"minReplicaCount": 0, "replicaCount": 2, "name": "Large"},
           "deploymentStatus": {"availableReplicas": "/2"}, "status": "WHATEVER"})",
       "0/0/2", "LARGE", "", "0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The indexes follow the column order of the printed table, counted from 0: 3 is the version,
    // 4 the status, 5 the replicas and 7 the size.
    const std::array<std::string, 10> cells = DeploymentCells(Decoded(c.json));
    EXPECT_EQ(cells[5], c.replicas);  // REPLICAS (RUN/MIN/MAX)
    EXPECT_EQ(cells[7], c.size);
    EXPECT_EQ(cells[4], c.status);
    EXPECT_EQ(cells[3], c.version);
  }
}

// The JSON form of a deployment as a generic value: its members in declared order.
json::OrderedJson AsValue(const DeploymentElement& deployment) {
  const Pipeline& pipeline = deployment.pipeline;
  const ActiveConfiguration& config = deployment.active_configuration;
  // This JSON type keeps members in the order they are added, so the order of the assignments is
  // the order in the expected output.
  json::OrderedJson config_value = json::OrderedJson::object();
  config_value["name"] = config.name;
  config_value["actualConsumers"] = config.actual_consumers;
  config_value["environment"] = json::OrderedJson{{"name", config.environment.name}};
  // The member is written even when no minimum is set, with null as its value, so that unset stays
  // different from 0.
  config_value["minReplicaCount"] = config.min_replica_count
                                        ? json::OrderedJson(*config.min_replica_count)
                                        : json::OrderedJson(nullptr);
  config_value["replicaCount"] = config.replica_count;
  json::OrderedJson value = json::OrderedJson::object();
  value["id"] = deployment.id;
  value["pipeline"] = json::OrderedJson{{"id", pipeline.id},
                                        {"name", pipeline.name},
                                        {"versionMajor", pipeline.version_major},
                                        {"versionMinor", pipeline.version_minor}};
  value["activeConfiguration"] = config_value;
  value["status"] = deployment.status;
  value["deploymentStatus"] =
      json::OrderedJson{{"availableReplicas", deployment.deployment_status.available_replicas}};
  value["project"] = deployment.project;
  return value;
}

// Writes the same deployments twice, once record by record through the list printer and once as
// generic values, and expects identical bytes. A field added to the record's JSON form needs the
// same addition in AsValue, or the two outputs part.
TEST(DeploymentJson, ListIsWrittenAsTheGenericWriterWritesItsValues) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The first element checks the empty defaults. The second holds characters that need escaping:
  // quotes, backslash, control characters, "<", "&" and the line separator U+2028. The third has
  // valid multi-byte text and the extreme 64-bit numbers. The fourth has broken UTF-8, such as
  // stray bytes, an encoded surrogate and sequences cut short, which both writers must treat
  // alike.
  const std::vector<DeploymentElement> deployments = {
      {},
      {.id = "<dep&1>",
       .pipeline = {"p\"1\"", "back\\slash\ttab\nline\x01\x1f\x7f", 2, 5},
       .active_configuration = {"small-1", 10, {"test"}, 0, 2},
       .status = "SERVICE_ACTIVE\xE2\x80\xA8",
       .deployment_status = {"1/2"},
       .project = ""},
      {.id = "ação",
       .pipeline = {"日本-flow", "\xF0\x9F\x98\x80 é", kMin, kMax},
       .active_configuration = {"", kMax, {"prod é"}, kMin, kMin},
       .status = "",
       .deployment_status = {""},
       .project = "projet-é"},
      {.id = "bad \x80\xC0\xAF",
       .pipeline = {"\xED\xA0\x80", "cut \xE6\x97", -1, 0},
       .active_configuration = {"\xFF", -1, {"\xFE"}, kMax, kMax},
       .status = "\xC3",
       .deployment_status = {"\x80/\x80"},
       .project = "end\xF0\x9F\x98"},
  };
  output::JsonListPrinter printer;
  json::OrderedJson list = json::OrderedJson::array();
  for (const DeploymentElement& deployment : deployments) {
    // Both sides take the element in the same pass, so a difference in the output comes from the
    // writing and not from the order.
    printer.Add(deployment);
    list.push_back(AsValue(deployment));
  }
  std::ostringstream listed;
  printer.Print(listed);
  std::ostringstream whole;
  // The result converts to false when printing succeeded, so the comparison below runs on a
  // complete text.
  ASSERT_FALSE(output::PrintJson(whole, list));
  EXPECT_EQ(listed.str(), whole.str());
}

// The minimum replica count is left out on purpose: the table falls back to the replica count,
// while JSON mode shows null. The "extra" member must be dropped and not fail the decode.
constexpr const char* kDeployment = R"({
  "id": "dep-1",
  "pipeline": {"id": "pipe-1", "name": "orders", "versionMajor": 2, "versionMinor": 5},
  "activeConfiguration": {"name": "small-1", "actualConsumers": 10,
                          "environment": {"name": "test"}, "replicaCount": 2},
  "status": "SERVICE_ACTIVE",
  "deploymentStatus": {"availableReplicas": "1/2"},
  "project": "sales",
  "extra": "ignored"
})";

TEST_F(DeploymentsTest, ListPrintsTheTenColumnTableAndReturnsTheLastLabel) {
  // The list route answers with an array, so the single record is wrapped in brackets; the route
  // with an id answers with the bare record.
  transport_.On("GET", "/runtime/realms/realm-a/deployments",
                HttpResponse{200, std::string("[") + kDeployment + "]"});
  ListingResult result;
  EXPECT_EQ(Run([&] { result = GetDeployment(ctx_, {.environment = "test"}, false); }), kReturned);
  // The replicas cell is 1/2/2: 1 running from "1/2", then the count of 2 as both the missing
  // minimum and the maximum. The columns are as wide as their longest cell, which here is often
  // the title.
  EXPECT_EQ(Out(),
            "PIPELINE-ID   NAME     DEPLOYMENT-ID   VERSION   STATUS     REPLICAS (RUN/MIN/MAX)"
            "   CONSUMERS   SIZE    ENVIRONMENT   PROJECT\n"
            "---           ---      ---             ---       ---        ---                  "
            "    ---         ---     ---           ---\n"
            "pipe-1        orders   dep-1           2.5       Deployed   1/2/2                "
            "    10          SMALL   test          sales\n");
  // The caller gets the printed label, not the status key, along with the raw availableReplicas
  // text.
  EXPECT_EQ(result.label, "Deployed");
  EXPECT_EQ(result.available_replicas, "1/2");
}

TEST_F(DeploymentsTest, JsonModeWritesRecordsInDeclaredOrderWithNullMinimum) {
  transport_.On("GET", "/runtime/realms/realm-a/deployments/dep-1", HttpResponse{200, kDeployment});
  // Starts with filler values, so the empty strings checked at the end prove that the result was
  // replaced and not just left alone.
  ListingResult result{"x", "y"};
  EXPECT_EQ(Run([&] {
              result = GetDeployment(ctx_, {.environment = "test", .deployment_id = "dep-1"}, true);
            }),
            kReturned);
  // A single deployment fetched by id is still printed as a list of one. Members follow the
  // declared order, unlike the history's JSON mode, which sorts them.
  EXPECT_EQ(Out(), R"([
  {
    "id": "dep-1",
    "pipeline": {
      "id": "pipe-1",
      "name": "orders",
      "versionMajor": 2,
      "versionMinor": 5
    },
    "activeConfiguration": {
      "name": "small-1",
      "actualConsumers": 10,
      "environment": {
        "name": "test"
      },
      "minReplicaCount": null,
      "replicaCount": 2
    },
    "status": "SERVICE_ACTIVE",
    "deploymentStatus": {
      "availableReplicas": "1/2"
    },
    "project": "sales"
  }
]
)");
  // JSON mode hands back no label and no replica text, so a caller that needs them has to use
  // table mode.
  EXPECT_EQ(result.label, "");
  EXPECT_EQ(result.available_replicas, "");
}

TEST_F(DeploymentsTest, ListRequestCarriesOnlyTheGivenFiltersSorted) {
  transport_.On("GET", "/runtime/realms/realm-a/deployments",
                HttpResponse{200, std::string("[") + kDeployment + "]"});
  struct Case {
    std::string environment, project, pipeline, status;
    Pairs pairs;
  };
  // An empty filter leaves its pair out altogether, even the environment, whereas a delete sends
  // "environment=" for an empty one. The pairs are expected in order of their names.
  const std::vector<Case> cases = {
      {"test", "", "", "", {{"environment", "test"}, {"lumetra-ctl-email", "user@example.com"}}},
      {"", "", "", "", {{"lumetra-ctl-email", "user@example.com"}}},
      {"prod",
       "sales",
       "orders",
       "SERVICE_ACTIVE",
       {{"environment", "prod"},
        {"lumetra-ctl-email", "user@example.com"},
        {"pipelineName", "orders"},
        {"projectName", "sales"},
        {"status", "SERVICE_ACTIVE"}}},
  };
  for (const Case& c : cases) {
    // Just the requests are cleared, since this test does not look at the printed text.
    transport_.requests.clear();
    EXPECT_EQ(Run([&] {
                (void)GetDeployment(ctx_,
                                    {.environment = c.environment,
                                     .pipeline_name = c.pipeline,
                                     .project_name = c.project,
                                     .status_key = c.status},
                                    false);
              }),
              kReturned);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].method, "GET");
    EXPECT_EQ(Sent()[0].path, "/runtime/realms/realm-a/deployments");
    EXPECT_EQ(QueryPairs(Sent()[0].query), c.pairs);
    EXPECT_EQ(Sent()[0].headers.at("apikey"), "api-key");
    EXPECT_EQ(Sent()[0].headers.at("Authorization"), "jwt-token");
  }
}

TEST_F(DeploymentsTest, ByIdSendsOnlyTheEnvironmentAndAGivenRealm) {
  transport_.On("GET", "/runtime/realms/other/deployments/dep-1", HttpResponse{200, kDeployment});
  // An id already names one deployment, so the pipeline, project and status filters are given here
  // to show that they are dropped. The realm in the query replaces the account's realm-a.
  EXPECT_EQ(Run([&] {
              (void)GetDeployment(ctx_,
                                  {.realm = "other",
                                   .environment = "prod",
                                   .deployment_id = "dep-1",
                                   .pipeline_name = "orders",
                                   .project_name = "sales",
                                   .status_key = "SERVICE_ERROR"},
                                  false);
            }),
            kReturned);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].path, "/runtime/realms/other/deployments/dep-1");
  EXPECT_EQ(QueryPairs(Sent()[0].query),
            (Pairs{{"environment", "prod"}, {"lumetra-ctl-email", "user@example.com"}}));
}

TEST_F(DeploymentsTest, HostileTextsStayInTheirSegmentAndPair) {
  // Holds both a space and a plus, which a path and a query encode differently, plus separators
  // and a two-byte letter.
  const std::string hostile = "a/b?c#d&e=f g+é..";
  // No answer is scripted for this path, so the run ends with status 1. The request is recorded
  // all the same, and that is what the checks below read.
  EXPECT_EQ(Run([&] {
              (void)GetDeployment(ctx_, {.environment = hostile, .deployment_id = hostile}, false);
            }),
            1);
  ASSERT_EQ(Sent().size(), 1u);
  const std::string prefix = "/runtime/realms/realm-a/deployments/";
  // Has to hold before the prefix is cut off, or the segment below would start in the wrong place.
  ASSERT_EQ(Sent()[0].path.rfind(prefix, 0), 0u);
  const std::string segment = Sent()[0].path.substr(prefix.size());
  // Looks at the raw segment, because a separator that was left unescaped could no longer be told
  // apart after decoding.
  EXPECT_EQ(segment.find_first_of("/?#&"), std::string::npos) << segment;
  // Decodes with the plus taken literally, as paths require. A space sent as "+" would come back
  // as a plus and fail here.
  EXPECT_EQ(Unescape(segment, false), hostile);
  EXPECT_EQ(QueryPairs(Sent()[0].query),
            (Pairs{{"environment", hostile}, {"lumetra-ctl-email", "user@example.com"}}));

  // The second run has no id, so the same text now travels in three query values instead of a path
  // segment.
  transport_.requests.clear();
  (void)Run([&] {
    (void)GetDeployment(
        ctx_, {.environment = hostile, .pipeline_name = hostile, .project_name = hostile}, false);
  });
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].path, "/runtime/realms/realm-a/deployments");
  EXPECT_EQ(QueryPairs(Sent()[0].query), (Pairs{{"environment", hostile},
                                                {"lumetra-ctl-email", "user@example.com"},
                                                {"pipelineName", hostile},
                                                {"projectName", hostile}}));
}

TEST_F(DeploymentsTest, FailuresPrintTheirLineAndEndWithTheirStatus) {
  struct Case {
    std::string name;
    std::string id;
    HttpResponse answer;
    bool as_json;
    std::string out;
    int status;
  };
  // Failures end with status 1, and having nothing to show ends with 0. The wording tells a list
  // request ("deployments") from one by id ("deployment"). The undecodable cases swap the shapes,
  // a record for the list and an array for the id. A null list counts as empty, and JSON mode
  // prints the same line for it in place of an empty array.
  const std::vector<Case> cases = {
      {"list request fails",
       "",
       {500, R"({"message": "boom"})"},
       false,
       "Error fetching deployments: boom\n",
       1},
      {"one request fails",
       "dep-1",
       {401, ""},
       false,
       "Error fetching deployment: Your credentials appear to be invalid, you are not "
       "authorized to run, please check your secret file.\n",
       1},
      {"list not decodable", "", {200, R"({"id": "x"})"}, false, "Error parsing response: ", 1},
      {"one not decodable", "dep-1", {200, "[1]"}, false, "Error parsing response: ", 1},
      {"field of the wrong type",
       "dep-1",
       {200, R"({"pipeline": {"versionMajor": "2"}})"},
       false,
       "Error parsing response: ",
       1},
      {"empty list", "", {200, "[]"}, false, "No resources found.\n", 0},
      {"empty list in JSON mode", "", {200, "[]"}, true, "No resources found.\n", 0},
      {"null list", "", {200, "null"}, true, "No resources found.\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_.str("");
    transport_.On("GET", "/runtime/realms/realm-a/deployments" + (c.id.empty() ? "" : "/" + c.id),
                  c.answer);
    EXPECT_EQ(Run([&] {
                (void)GetDeployment(ctx_, {.environment = "test", .deployment_id = c.id},
                                    c.as_json);
              }),
              c.status);
    // The parse errors list just their fixed start, as the decoder's own text follows it.
    EXPECT_EQ(Out().substr(0, c.out.size()), c.out);
    // The first newline must also be the last character, so a decoder message may not spread over
    // several lines.
    EXPECT_EQ(Out().find('\n'), Out().size() - 1) << "one line: " << Out();
  }
}

TEST_F(DeploymentsTest, RequestLayerEndsComeFirst) {
  // This answer to the version check marks the running version as deprecated. That ends the run
  // with status 0 before a request goes to the platform, which is why nothing is recorded.
  transport_.version_answer = HttpResponse{200, R"({"hasAnalysis": true})"};
  EXPECT_EQ(Run([&] { (void)GetDeployment(ctx_, {.environment = "test"}, false); }), 0);
  EXPECT_EQ(Out(), "This version is deprecated. Please, upgrade your version and try again.\n");
  EXPECT_TRUE(Sent().empty());

  ctx_.account.reset();  // the start-up found no account
  out_.str("");
  // The deprecated answer is still scripted, yet the missing account is what gets reported, with
  // status 1. The account is therefore looked at before the version.
  EXPECT_EQ(Run([&] { (void)GetDeployment(ctx_, {.environment = "test"}, false); }), 1);
  EXPECT_EQ(Out(),
            "No configuration found, please configure the credentials with the command: "
            "lumetractl config set\n");
}

}  // namespace
}  // namespace lumetra::deployments
