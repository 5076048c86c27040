// Deployment history: request, summary, table cells, dates in the local zone, JSON mode.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "deployments/history.h"
#include "support/scoped_time_zone.h"
#include "unit/deployments_fixture.h"

namespace lumetra::deployments {
namespace {

using testing::DeploymentsTest;

// Runs GetHistoryDeployment on scripted answers and compares the request and the complete printed
// text. In table mode a page prints a summary and then one row per entry, and a page without
// results prints a single line and ends with status 0. JSON mode skips both and prints the decoded
// answer back. Dates are shown in the process's time zone, so the fixture sets UTC before a test
// body runs.
constexpr const char* kHistory = "/runtime/realms/realm-a/deploy/flow/history";

// The first entry fills in each column; the second leaves most fields out or at zero to show the
// placeholders. Of the two status labels in h-1, the first decides the STATUS cell.
constexpr const char* kPage = R"({
  "totalElements": 3, "number": 0, "totalPages": 4, "last": false,
  "content": [
    {"id": "h-1",
     "pipeline": {"name": "flow", "versionMajor": 2, "versionMinor": 7},
     "runtimeConfiguration": {"actualConsumers": 10, "replicaCount": 2, "name": "small-abc"},
     "status": [{"label": "SERVICE_ACTIVE"}, {"label": "SERVICE_ERROR"}],
     "deployedAt": 1700000000999,
     "deployedBy": {"email": "ana@example.com", "name": "Ana"},
     "environment": {"name": "prod"},
     "project": {"name": "sales"}},
    {"id": "h-2", "status": [], "runtimeConfiguration": {"replicaCount": 0, "actualConsumers": 0}}
  ]})";

class HistoryTest : public DeploymentsTest {
 protected:
  // Name, major version and page size are fixed here. The environment is not a parameter of the
  // operation, yet the requests carry environment=prod.
  int History(std::int64_t page, bool as_json) {
    return Run([&] { GetHistoryDeployment(ctx_, "flow", 2, page, 20, as_json); });
  }
  testsupport::ScopedTimeZone zone_{"UTC"};
};

TEST_F(HistoryTest, PrintsSummaryAndElevenColumns) {
  transport_.On("GET", kHistory, HttpResponse{200, kPage});
  EXPECT_EQ(History(1, false), kReturned);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].method, "GET");
  // Pages count from 1 for the user and from 0 in the request, so page 1 is sent as page=0.
  EXPECT_EQ(Sent()[0].query,
            "environment=prod&lumetra-ctl-email=user%40example.com&page=0&"
            "pipelineMajorVersion=2&size=20");
  // Total Pages prints one less than the answer's totalPages, so 4 becomes 3. In the second row,
  // zero replicas and consumers print as "-", while missing versions print as 0.0 and a missing
  // date as the start of 1970. The extra 999 milliseconds in the first date do not change its
  // minute.
  EXPECT_EQ(Out(),
            "Page: 1\nSize: 20\nTotal element: 3\nTotal Pages: 3\n\n"
            "ID    NAME   VERSION   STATUS     REPLICAS   CONSUMERS   SIZE    ENVIRONMENT   "
            "PROJECT   ACTION BY         DATE\n"
            "---   ---    ---       ---        ---        ---         ---     ---           "
            "---       ---               ---\n"
            "h-1   flow   2.7       Deployed   2          10          SMALL   prod          "
            "sales     ana@example.com   14/11/2023 22:13\n"
            "h-2   -      0.0       -          -          -           -       -             "
            "-         -                 01/01/1970 00:00\n");
}

// The DATE cell of an entry's row: the last cell of the printed row.
std::string DateCell(const DeploymentHistoryElement& entry) {
  output::Table table(HistoryHeaders(), {});
  AddHistoryRow(table, entry);
  std::ostringstream out;
  (void)table.Print(out);
  const std::string text = out.str();
  // The text ends with a newline. Searching back from the character before it finds the end of the
  // previous line, and one further is where the row starts.
  const std::size_t row = text.rfind('\n', text.size() - 2) + 1;
  // Columns are separated by at least three spaces and a date holds just one, so the last run of
  // three is the gap before the date.
  const std::size_t last_gap = text.rfind("   ");
  // The 4 stands for the three gap characters plus the final newline. With 120 characters and the
  // gap at 100, the cell is 16 long, the length of "14/11/2023 22:13". A gap found before the row
  // means the row has no last cell to return.
  return last_gap < row ? "" : text.substr(last_gap + 3, text.size() - last_gap - 4);
}

TEST_F(HistoryTest, DatesFollowTheLocalZone) {
  DeploymentHistoryElement entry;
  entry.deployed_at = 1700000000000;
  EXPECT_EQ(DateCell(entry), "14/11/2023 22:13");
  // POSIX zone strings count westward, so "UTC-2" is two hours ahead of UTC and 22:13 becomes
  // 00:13 the next day. The change takes effect on the next row, so the zone must not be
  // remembered between rows.
  testsupport::ScopedTimeZone::Use("UTC-2");
  EXPECT_EQ(DateCell(entry), "15/11/2023 00:13");
  // Zero is formatted as a real time, not replaced by "-".
  entry.deployed_at = 0;
  EXPECT_EQ(DateCell(entry), "01/01/1970 02:00");
}

TEST_F(HistoryTest, PageNumbersAndEmptyPages) {
  struct Case {
    std::int64_t page;
    std::string answer;
    std::string page_pair;
    std::string out;
  };
  // A page can be empty and still have a total, in which case just the summary prints. The
  // smallest 64-bit totalPages wraps to the largest when 1 is taken off. A total of zero and an
  // unreadable answer print the same line.
  const std::vector<Case> cases = {
      {3, R"({"totalElements": 5, "totalPages": 1, "content": []})", "page=2",
       "Page: 3\nSize: 20\nTotal element: 5\nTotal Pages: 0\n\n"},
      {2, R"({"totalElements": 1, "totalPages": -9223372036854775808})", "page=1",
       "Page: 2\nSize: 20\nTotal element: 1\nTotal Pages: 9223372036854775807\n\n"},
      {1, R"({"totalElements": 0, "totalPages": 0, "content": []})", "page=0",
       "No resources found.\n"},
      {1, "garbage", "page=0", "No resources found.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    out_.str("");
    transport_.requests.clear();
    transport_.On("GET", kHistory, HttpResponse{200, c.answer});
    const int status = History(c.page, false);
    // The "No resources found." line comes with an ended run of status 0; a printed summary comes
    // with a normal return.
    EXPECT_EQ(status, c.out == "No resources found.\n" ? 0 : kReturned);
    EXPECT_EQ(Out(), c.out);
    ASSERT_EQ(Sent().size(), 1u);
    // The ampersands on both sides keep page=2 from matching the start of a longer number.
    EXPECT_NE(Sent()[0].query.find("&" + c.page_pair + "&"), std::string::npos);
  }
}

// Entries become rows as they are read; the answers that the one-pass read cannot settle alone,
// or that hold faults, print what a page decoded whole prints.
TEST_F(HistoryTest, EntriesWithFaultsAndAnswersReadAgain) {
  // The table cases share these totals: totalPages 1 prints as 0, and the total stays 2 however
  // many entries the list holds.
  const std::string head = "Page: 1\nSize: 20\nTotal element: 2\nTotal Pages: 0\n\n";
  const std::string titles =
      "ID    NAME   VERSION   STATUS   REPLICAS   CONSUMERS   SIZE   ENVIRONMENT   PROJECT   "
      "ACTION BY   DATE\n"
      "---   ---    ---       ---      ---        ---         ---    ---           ---       "
      "---         ---\n";
  struct Case {
    std::string name;
    std::string answer;
    std::string out;
  };
  // A value of the wrong type resets just its own field: "yesterday" gives the 1970 date but keeps
  // id and project. A repeated id takes the later value, h-3. An entry that is null or a number
  // still gets a row of placeholders. A cut answer prints no rows at all, even though its first
  // entry was complete, so rows must be held back until the whole answer has been read.
  const std::vector<Case> cases = {
      {"mismatch in the middle keeps the entry with what decoded and the rest",
       R"({"totalElements": 2, "totalPages": 1, "content": [
           {"id": "h-1", "deployedAt": "yesterday", "project": {"name": "p1"}},
           {"id": "h-2", "project": {"name": 5}, "replicaCount": 1}]})",
       head + titles +
           "h-1   -      0.0       -        -          -           -      -             p1        "
           "-           01/01/1970 00:00\n"
           "h-2   -      0.0       -        -          -           -      -             -         "
           "-           01/01/1970 00:00\n"},
      {"a repeated key makes the answer read again: each entry once",
       R"({"totalElements": 2, "totalPages": 1, "content": [
           {"id": "h-1", "project": {"name": "p1"}},
           {"id": "h-2", "id": "h-3", "project": {"name": "p2"}}]})",
       head + titles +
           "h-1   -      0.0       -        -          -           -      -             p1        "
           "-           01/01/1970 00:00\n"
           "h-3   -      0.0       -        -          -           -      -             p2        "
           "-           01/01/1970 00:00\n"},
      {"a repeated list: the exact key counts",
       R"({"Content": [{"id": "other"}], "totalElements": 2, "totalPages": 1,
           "content": [{"id": "h-1", "project": {"name": "p1"}}]})",
       head + titles +
           "h-1   -      0.0       -        -          -           -      -             p1        "
           "-           01/01/1970 00:00\n"},
      {"entries that are not records", R"({"totalElements": 2, "totalPages": 1,
           "content": [null, 5, {"id": "h-1"}]})",
       head + titles +
           "-     -      0.0       -        -          -           -      -             -         "
           "-           01/01/1970 00:00\n"
           "-     -      0.0       -        -          -           -      -             -         "
           "-           01/01/1970 00:00\n"
           "h-1   -      0.0       -        -          -           -      -             -         "
           "-           01/01/1970 00:00\n"},
      {"content not a list", R"({"totalElements": 2, "totalPages": 1, "content": {"id": "h-1"}})",
       head},
      {"content null", R"({"totalElements": 2, "totalPages": 1, "content": null})", head},
      {"content missing", R"({"totalElements": 2, "totalPages": 1})", head},
      {"cut after an entry", R"({"totalElements": 2, "totalPages": 1, "content": [{"id": "h-1"},)",
       "No resources found.\n"},
      {"cut after a repeated key",
       R"({"totalElements": 2, "totalElements": 2, "content": [{"id": "h-1"},)",
       "No resources found.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out_.str("");
    transport_.On("GET", kHistory, HttpResponse{200, c.answer});
    const int status = History(1, false);
    EXPECT_EQ(status, c.out == "No resources found.\n" ? 0 : kReturned);
    EXPECT_EQ(Out(), c.out);
  }
}

TEST_F(HistoryTest, JsonModePrintsTheAnswerBackSorted) {
  // Keys come out in byte order, "<" is escaped and 1.5e7 is written as a whole number. The empty
  // content list does not lead to "No resources found." in this mode.
  transport_.On("GET", kHistory,
                HttpResponse{200, R"({"totalPages": 1, "content": [], "a<b": 1.5e7})"});
  EXPECT_EQ(History(1, true), kReturned);
  EXPECT_EQ(Out(), "{\n  \"a\\u003cb\": 15000000,\n  \"content\": [],\n  \"totalPages\": 1\n}\n");

  out_.str("");
  transport_.On("GET", kHistory, HttpResponse{200, "{oops"});
  // Unreadable JSON is an error with status 1 here, whereas table mode treats it as an empty page
  // with status 0.
  EXPECT_EQ(History(1, true), 1);
  EXPECT_EQ(Out().rfind("Error unmarshaling deployment history: ", 0), 0u) << Out();
}

TEST_F(HistoryTest, FailuresEndWithStatusZeroAndNamesStayOneSegment) {
  // An error answer without a body has no message to show, so the general text is printed.
  transport_.On("GET", kHistory, HttpResponse{503, ""});
  EXPECT_EQ(History(1, false), 0);
  EXPECT_EQ(Out(),
            "Ops! Looks like something went wrong, please check parameters and connection stats\n");

  transport_.requests.clear();
  (void)Run([&] { GetHistoryDeployment(ctx_, "a/b?c=d&e#f", 1, 1, -5, false); });
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].path, "/runtime/realms/realm-a/deploy/a%2Fb%3Fc%3Dd%26e%23f/history");
  // The size is passed on unchecked, so -5 reaches the platform as typed.
  EXPECT_EQ(Sent()[0].query,
            "environment=prod&lumetra-ctl-email=user%40example.com&page=0&"
            "pipelineMajorVersion=1&size=-5");
}

}  // namespace
}  // namespace lumetra::deployments
