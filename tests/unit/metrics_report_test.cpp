/*
 * Checks the metrics report from both ends: the request built from a query and a time window, and
 * the table printed from the platform's answer. The answer tests decode JSON text into a
 * MetricsResponse, and Table takes it on through headers, row and placeholders to the printer. The
 * expected tables are compared as whole texts, so a change in column order, width or placeholder
 * shows up here.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "json/decode.h"
#include "metrics/report.h"

namespace lumetra::metrics {
namespace {

// Runs the real decoder and printer instead of filling a response by hand, so the JSON member
// names are tested together with the layout.
std::string Table(const std::string& body) {
  Result<MetricsResponse> response =
      json::DecodeRecord<MetricsResponse>(body, MetricsResponse::kTypeName);
  EXPECT_TRUE(response.ok()) << response.error().message();
  std::ostringstream out;
  (void)output::PrintValues(out, MetricsHeaders(), MetricsRow(*response), MetricsPlaceholders(),
                            false);
  return out.str();
}

TEST(MetricsReport, ThirteenColumnsWithTheirPlaceholders) {
  // The columns run average, minimum, maximum, whatever the order in the JSON, and RESPONSE TIME
  // shows the average alone. A column is as wide as its longest cell plus three spaces: "Deployed"
  // makes STATUS 11 wide, while in the second table the heading itself makes it 9.
  EXPECT_EQ(Table(R"({"realm": "r", "environment": "test", "pipelineName": "orders",
      "pipelineVersionMajor": 3, "deploymentId": "dep-1", "status": "SERVICE_ACTIVE",
      "metrics": {"cpu": {"avg": "0.5", "max": "0.9", "min": "0.1"},
                  "memory": {"avg": "128Mi", "max": "256Mi", "min": "64Mi"},
                  "response_time": {"avg": "12ms", "max": "40ms", "min": "1ms"},
                  "executions": {"total": 42}, "errors": {"total": 0}}})"),
            "NAME     DEPLOYMENT-ID   VERSION   STATUS     CPU AVG   CPU MIN   CPU MAX   MEM AVG   "
            "MEM MIN   MEM MAX   EXECUTIONS   ERRORS   RESPONSE TIME\n"
            "---      ---             ---       ---        ---       ---       ---       ---       "
            "---       ---       ---          ---      ---\n"
            "orders   dep-1           3         Deployed   0.5       0.1       0.9       128Mi     "
            "64Mi      256Mi     42           0        12ms\n");
  // Missing figures: "n/a" where the column has a placeholder, "-" elsewhere; a status key
  // without a label is empty.
  EXPECT_EQ(Table(R"({"pipelineName": "orders", "status": "SOMETHING_NEW"})"),
            "NAME     DEPLOYMENT-ID   VERSION   STATUS   CPU AVG   CPU MIN   CPU MAX   MEM AVG   "
            "MEM MIN   MEM MAX   EXECUTIONS   ERRORS   RESPONSE TIME\n"
            "---      ---             ---       ---      ---       ---       ---       ---       "
            "---       ---       ---          ---      ---\n"
            "orders   n/a             -         -        n/a       n/a       n/a       n/a       "
            "n/a       n/a       0            0        -\n");
}

TEST(MetricsReport, AnswersThatDoNotDecode) {
  // Types are not converted: a version in quotes or with a fraction, an average given as a number
  // and a total given as text are all refused. The last three bodies are not JSON objects at all.
  for (const char* body : {R"({"pipelineVersionMajor": "3"})", R"({"pipelineVersionMajor": 1.5})",
                           R"({"metrics": {"cpu": {"avg": 0.5}}})",
                           R"({"metrics": {"executions": {"total": "7"}}})", "[]", "", "<html>"}) {
    EXPECT_FALSE(json::DecodeRecord<MetricsResponse>(body, MetricsResponse::kTypeName).ok())
        << body;
  }
}

TEST(MetricsReport, RequestHoldsEveryValue) {
  std::ostringstream out, err;
  std::istringstream in;
  Context ctx{out, err, in};
  // The account must hold a value before its members can be set through the arrow below.
  ctx.account = Credentials{};
  ctx.account->url = "https://platform.test";
  ctx.account->realm = "realm-a";
  MetricsQuery query;
  query.pipeline_name = "orders & more";
  query.pipeline_version = "3.2.1";
  query.environment = "prod/x";
  const TimeWindow window{dates::TimePoint(std::chrono::milliseconds(1'710'340'215'999)),
                          dates::TimePoint(std::chrono::seconds(1'710'343'815))};
  // Values with "&" or "/" stand in the request unescaped. The version is cut to its major part,
  // and the times become whole seconds, so the start loses its 999 ms.
  EXPECT_EQ(MetricsRequest(ctx, query, window),
            (platform::ApiRequest{"GET",
                                  {"runtime", "realms", "realm-a", "metrics", "current"},
                                  {{"pipelineName", "orders & more"},
                                   {"pipelineVersionMajor", "3"},
                                   {"environment", "prod/x"},
                                   {"start", "1710340215"},
                                   {"end", "1710343815"}}}));
}

TEST(MetricsReport, VersionMajorIsTheTextBeforeTheFirstDot) {
  // Without a dot the whole text is returned, and a leading dot leaves nothing. The part is not
  // checked to be a number, so "v10" keeps its letter.
  EXPECT_EQ(VersionMajor("3.2"), "3");
  EXPECT_EQ(VersionMajor("3"), "3");
  EXPECT_EQ(VersionMajor(""), "");
  EXPECT_EQ(VersionMajor(".5"), "");
  EXPECT_EQ(VersionMajor("v10.1.2"), "v10");
}

}  // namespace
}  // namespace lumetra::metrics
