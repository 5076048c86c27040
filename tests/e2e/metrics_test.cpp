// `get metrics` through the built binary against the fake platform: the windows it sends are
// compared with this test's own readings of the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_platform.h"
#include "support/platform_fixture.h"
#include "support/temp_dir.h"

namespace {

using testsupport::ConfigHome;
using testsupport::FakePlatform;
using testsupport::FakeResponse;
using testsupport::RecordedRequest;
using testsupport::RunResult;

// SetUp registers the canned answer under this path and MetricsRequests filters by it, so a change
// here moves both together.
constexpr const char* kMetricsPath = "/runtime/realms/realm-a/metrics/current";
// An exact 24 hours. A calendar day that holds a clock change is an hour longer or shorter, which
// the summer time tests write as plus or minus 3600.
constexpr std::int64_t kDay = 86400;
// The clock may move this much between the test's readings and the program's.
constexpr std::int64_t kTolerance = 3;

// The metrics under cpu, memory and response_time are texts that already carry their units, while
// the totals are JSON numbers. The expected row in TableAndRequest is made from these values, so
// the two have to change together.
constexpr const char* kAnswer = R"({"realm": "realm-a", "environment": "test",
  "pipelineName": "orders", "pipelineVersionMajor": 3, "deploymentId": "dep-1",
  "status": "SERVICE_ACTIVE",
  "metrics": {"cpu": {"avg": "0.5", "max": "0.9", "min": "0.1"},
              "memory": {"avg": "128Mi", "max": "256Mi", "min": "64Mi"},
              "response_time": {"avg": "12ms", "max": "40ms", "min": "1ms"},
              "executions": {"total": 42}, "errors": {"total": 0}}})";

// The cast drops the fraction of a second, so a reading can lie up to one second before the true
// instant.
std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// "2024-01-02T15:04:05Z" of an instant.
std::string Iso(std::int64_t seconds) {
  // The conversion has to be the UTC one, because the format below ends in a literal Z whatever
  // the local zone of the test is.
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // A four-digit year gives 20 characters and the closing null, which fits well within 32.
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

// The POSIX "Jn" day (1..365, February 29 never counted) of the UTC date `days` from today.
int JulianDay(std::int64_t days) {
  // Negative `days` go back in time. The shift is made on the instant, before the split into a
  // date, so month and year ends need no care here.
  const std::time_t t = static_cast<std::time_t>(NowSeconds() + days * kDay);
  std::tm tm{};
  gmtime_r(&t, &tm);
  const int year = tm.tm_year + 1900;
  // The Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // tm_yday starts at 0, hence the 1 added. In a leap year the days from March on are moved back
  // by one: 1 March 2024 has tm_yday 60 and gives 61 - 1 = 60, the same number as 1 March 2023
  // with tm_yday 59.
  return tm.tm_yday + 1 - (leap && tm.tm_mon > 1 ? 1 : 0);
}

// A zone (UTC-3, UTC-2 in summer) whose summer time ended, or began, three days ago.
std::string ZoneWhoseSummerTime(bool ended) {
  // Three days ago lies well inside the windows of six and seven days that the tests ask for, away
  // from both of their ends.
  const int three_days_ago = JulianDay(-3);
  if (ended) {
    // The first rule starts summer time and the second ends it, each at 02:00 local time. On 11
    // July 2023 this gives "AAA3BBB,J92/2,J189/2". The rules repeat yearly, so it does no harm
    // when the start has the larger day number, as happens early in a year. POSIX counts offsets
    // westward, so the 3 means UTC-3, and BBB without an offset is one hour ahead of it.
    return "AAA3BBB,J" + std::to_string(JulianDay(-100)) + "/2,J" + std::to_string(three_days_ago) +
           "/2";
  }
  return "AAA3BBB,J" + std::to_string(three_days_ago) + "/2,J" + std::to_string(JulianDay(100)) +
         "/2";
}

// Splits the raw query without decoding it, so a test sees the percent signs that were sent. A
// name that occurs twice keeps its last value.
std::map<std::string, std::string> QueryOf(const RecordedRequest& request) {
  std::map<std::string, std::string> pairs;
  std::size_t begin = 0;
  // The comparison includes the size itself, so an empty query still makes one pass and yields one
  // pair with an empty name. After the last piece `begin` is size + 1, which ends the loop.
  while (begin <= request.query.size()) {
    std::size_t end = request.query.find('&', begin);
    if (end == std::string::npos) end = request.query.size();
    const std::string piece = request.query.substr(begin, end - begin);
    const std::size_t eq = piece.find('=');
    // Only the first equals sign separates: "a=b=c" gives "b=c" for "a". A piece without one
    // becomes a name with an empty value, since substr up to npos takes the whole piece.
    pairs[piece.substr(0, eq)] = eq == std::string::npos ? "" : piece.substr(eq + 1);
    begin = end + 1;
  }
  return pairs;
}

class MetricsTest : public testsupport::FakePlatformTest {
 protected:
  // Gives each test a good answer to start from. Tests that need another one register it for the
  // same path, and it then takes the place of this one.
  void SetUp() override { platform_.On("GET", kMetricsPath, FakeResponse{200, kAnswer}); }

  // Puts the required flags in front of `args`, so a test names just the flags it is about. A test
  // that has to leave out or change those flags calls home_.Run instead.
  RunResult Run(std::vector<std::string> args, std::optional<std::string> tz = std::nullopt) {
    std::vector<std::string> full = {
        "get", "metrics", "--pipeline-name", "orders", "--pipeline-version", "3.2"};
    full.insert(full.end(), args.begin(), args.end());
    std::map<std::string, std::optional<std::string>> env = {
        {"LUMETRACTL_API_HOST", platform_.url()}};
    // TZ gets an entry only when a zone was asked for, so the other tests do not choose one.
    if (tz) env["TZ"] = *tz;
    // The readings sit directly around the run, so the program's own reading of the clock falls
    // between them however long the start of the process takes.
    before_ = NowSeconds();
    RunResult result = home_.Run(full, env);
    after_ = NowSeconds();
    return result;
  }

  // Returns copies in the order of arrival, so back() is the request of the latest run. Requests
  // pile up during a test, and counts therefore cover all the runs so far.
  std::vector<RecordedRequest> MetricsRequests() const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& r : platform_.RequestsWithoutVersionChecks()) {
      if (r.path == kMetricsPath) found.push_back(r);
    }
    return found;
  }

  // The window of the last metrics request: start and end in seconds.
  std::pair<std::int64_t, std::int64_t> SentWindow() const {
    std::vector<RecordedRequest> sent = MetricsRequests();
    EXPECT_FALSE(sent.empty());
    // EXPECT_FALSE records the failure but does not stop, and back() on an empty vector would be
    // undefined. ASSERT_FALSE cannot be used here because it needs a function that returns void.
    if (sent.empty()) return {0, 0};
    std::map<std::string, std::string> query = QueryOf(sent.back());
    // A missing parameter is read as an empty text, on which std::stoll throws, so the test fails
    // instead of going on with a made-up number.
    return {std::stoll(query["start"]), std::stoll(query["end"])};
  }

  // The end of the window was the program's "now".
  void ExpectEndsNow(std::int64_t end) const {
    // With readings of 1000 and 1002, ends from 997 to 1005 pass.
    EXPECT_GE(end, before_ - kTolerance);
    EXPECT_LE(end, after_ + kTolerance);
  }

  // Unix seconds, written by Run just before and just after the program.
  std::int64_t before_ = 0, after_ = 0;
};

TEST_F(MetricsTest, TableAndRequest) {
  RunResult result = Run({"-e", "prod"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // VERSION is the answer's pipelineVersionMajor, not the 3.2 of the command line, and
  // SERVICE_ACTIVE is shown as Deployed. The columns run average, minimum, maximum, while the
  // answer lists the maximum before the minimum.
  EXPECT_EQ(result.out,
            "NAME     DEPLOYMENT-ID   VERSION   STATUS     CPU AVG   CPU MIN   CPU MAX   MEM AVG   "
            "MEM MIN   MEM MAX   EXECUTIONS   ERRORS   RESPONSE TIME\n"
            "---      ---             ---       ---        ---       ---       ---       ---       "
            "---       ---       ---          ---      ---\n"
            "orders   dep-1           3         Deployed   0.5       0.1       0.9       128Mi     "
            "64Mi      256Mi     42           0        12ms\n");
  std::vector<RecordedRequest> sent = MetricsRequests();
  // ASSERT, because sent[0] is read next.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  // The request layer puts the pairs in name order.
  const auto [start, end] = SentWindow();
  // Start and end are taken from the request itself, so this line proves names, order and encoding
  // but not the window. The environment is the one given with -e, and the version is cut to its
  // major part.
  EXPECT_EQ(sent[0].query, "end=" + std::to_string(end) +
                               "&environment=prod&lumetra-ctl-email=user%40example.com"
                               "&pipelineName=orders&pipelineVersionMajor=3&start=" +
                               std::to_string(start));
}

TEST_F(MetricsTest, QueryValuesAreEncoded) {
  // Goes past Run, which would put its own pipeline name and version in front.
  RunResult run = home_.Run(
      {"get", "metrics", "--pipeline-name", "a b&c=d", "--pipeline-version", "12", "-e", "pro/d"},
      {{"LUMETRACTL_API_HOST", platform_.url()}});
  EXPECT_EQ(run.status, 0) << run.err;
  std::map<std::string, std::string> query = QueryOf(MetricsRequests().back());
  // QueryOf does not decode, so the encoded form can be compared. Had the "&" been sent bare, the
  // value would have ended at "a+b" and the rest would have become a parameter of its own.
  EXPECT_EQ(query["pipelineName"], "a+b%26c%3Dd");
  EXPECT_EQ(query["pipelineVersionMajor"], "12");
  EXPECT_EQ(query["environment"], "pro%2Fd");
}

TEST_F(MetricsTest, DefaultWindows) {
  // No date option: "--to" keeps its default "now", so the window is the 7 calendar days up to
  // now.
  RunResult plain = Run({});
  EXPECT_EQ(plain.status, 0) << plain.err;
  // Not const, so that std::tie can store the second window in the same two variables.
  auto [start, end] = SentWindow();
  ExpectEndsNow(end);
  EXPECT_EQ(end - start, 7 * kDay);

  // "--to" given as an empty text: 7 days and 1 minute, exactly the limit of the check, which
  // passes because the window and its check share one reading of the clock.
  RunResult empty_to = Run({"--to", ""});
  EXPECT_EQ(empty_to.status, 0) << empty_to.err;
  std::tie(start, end) = SentWindow();
  ExpectEndsNow(end);
  // 604800 + 60 = 604860 seconds, compared exactly: one second more or less fails.
  EXPECT_EQ(end - start, 7 * kDay + 60);
  EXPECT_EQ(MetricsRequests().size(), 2u);
}

TEST_F(MetricsTest, RelativeWindows) {
  struct Case {
    std::string relative;
    std::int64_t length;
  };
  // The texts cover short and long units, with and without a space, and the forms with "last",
  // "since ... ago" and "now - ... to now". "7d" and "last week" lie on the limit and have to
  // pass, and "0m" is accepted although its start and end coincide.
  const Case cases[] = {
      {"30m", 1800},
      {"last 30m", 1800},
      {"5minutes", 300},
      {"last 5 minutes", 300},
      {"5 minutes", 300},
      {"0m", 0},
      {"2h", 7200},
      {"last 2 hours", 7200},
      {"1 hour", 3600},
      {"7d", 7 * kDay},
      {"last 3 days", 3 * kDay},
      {"last day", kDay},
      {"since 90 minutes ago", 5400},
      {"last week", 7 * kDay},
      {"now - 90 minutes to now", 5400},
  };
  for (const Case& c : cases) {
    RunResult result = Run({"--relative-date", c.relative});
    EXPECT_EQ(result.status, 0) << c.relative << result.err;
    // rfind with position 0 matches at the very beginning only, so this asks whether the output
    // starts with the table. The status alone would not tell, because a refused window also ends
    // with 0.
    EXPECT_EQ(result.out.rfind("NAME", 0), 0u) << c.relative << result.out;
    const auto [start, end] = SentWindow();
    ExpectEndsNow(end);
    // Whole seconds are cut from each instant separately.
    EXPECT_NEAR(static_cast<double>(end - start), static_cast<double>(c.length), 1.0) << c.relative;
  }
}

TEST_F(MetricsTest, CalendarDaysAcrossTheEndOfSummerTime) {
  if (testsupport::ProgramIsWindows())
    GTEST_SKIP() << "Linux only: POSIX TZ rules; the C runtime of Windows knows the rules of the "
                    "United States alone";
  const std::string zone = ZoneWhoseSummerTime(/*ended=*/true);
  // Six calendar days back cross the change: 6 days and 1 hour.
  RunResult six = Run({"--relative-date", "6d"}, zone);
  EXPECT_EQ(six.status, 0) << six.err;
  auto [start, end] = SentWindow();
  ExpectEndsNow(end);
  // Six days are 518400 seconds. The night of the change lasted an hour longer, which makes 522000
  // between the same wall clock time then and now.
  EXPECT_NEAR(static_cast<double>(end - start), 6.0 * kDay + 3600, 1.0) << zone;

  // A week of 169 hours is still a week: the limit follows the calendar, so neither a week asked
  // for in days nor the default window is refused in that week.
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--relative-date", "7d"},
        std::vector<std::string>{"--relative-date", "last 7 days"}, std::vector<std::string>{}}) {
    RunResult week = Run(args, zone);
    EXPECT_EQ(week.status, 0) << week.out;
    EXPECT_EQ(week.out.rfind("NAME", 0), 0u) << zone << week.out;
    std::tie(start, end) = SentWindow();
    EXPECT_NEAR(static_cast<double>(end - start), 7.0 * kDay + 3600, 1.0) << zone;
  }
  // The limit still holds in such a week: eight calendar days are refused, and the message comes
  // on standard output.
  RunResult eight = Run({"--relative-date", "8d"}, zone);
  EXPECT_EQ(eight.out, "from date should be at most 7 days back from today\n");

  // Hours stay exact.
  RunResult hours = Run({"--relative-date", "168h"}, zone);
  EXPECT_EQ(hours.status, 0) << hours.out;
  std::tie(start, end) = SentWindow();
  EXPECT_NEAR(static_cast<double>(end - start), 7.0 * kDay, 1.0);
}

TEST_F(MetricsTest, CalendarDaysAcrossTheStartOfSummerTime) {
  if (testsupport::ProgramIsWindows())
    GTEST_SKIP() << "Linux only: POSIX TZ rules; the C runtime of Windows knows the rules of the "
                    "United States alone";
  const std::string zone = ZoneWhoseSummerTime(/*ended=*/false);
  RunResult week = Run({"--relative-date", "7d"}, zone);
  EXPECT_EQ(week.status, 0) << week.out;
  const auto [start, end] = SentWindow();
  ExpectEndsNow(end);
  // The night of the change lost an hour: 604800 - 3600 = 601200 seconds, or 167 hours.
  EXPECT_NEAR(static_cast<double>(end - start), 7.0 * kDay - 3600, 1.0) << zone;
}

TEST_F(MetricsTest, FromAndTo) {
  // One reading serves all the arguments and the expected values below, so the given instants can
  // be compared exactly, without a tolerance.
  const std::int64_t now = NowSeconds();
  RunResult both = Run({"--from", Iso(now - 7200), "--to", Iso(now - 3600)});
  EXPECT_EQ(both.status, 0) << both.out;
  auto [start, end] = SentWindow();
  EXPECT_EQ(start, now - 7200);
  EXPECT_EQ(end, now - 3600);

  // An end in the future is cut back to the moment of the check.
  RunResult future = Run({"--from", Iso(now - 600), "--to", Iso(now + 3 * 3600)});
  EXPECT_EQ(future.status, 0) << future.out;
  std::tie(start, end) = SentWindow();
  EXPECT_EQ(start, now - 600);
  // The end is compared with the readings around this run and not with `now`, which was taken
  // before the earlier run.
  ExpectEndsNow(end);

  // Only a start: up to now.
  RunResult only_from = Run({"--from", "2 hours ago"});
  EXPECT_EQ(only_from.status, 0) << only_from.out;
  std::tie(start, end) = SentWindow();
  ExpectEndsNow(end);
  EXPECT_NEAR(static_cast<double>(end - start), 7200.0, 1.0);
}

TEST_F(MetricsTest, RefusedWindowsAndDatesSendNothing) {
  const std::int64_t now = NowSeconds();
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // The wording tells which flag was being read: "date range" for --relative-date, "from date" and
  // "to date" for the other two. In the last case "yesterday" is understood, so the message names
  // just the word left over.
  const Case cases[] = {
      {{"--relative-date", "8d"}, "from date should be at most 7 days back from today\n"},
      {{"--relative-date", "last 8 days"}, "from date should be at most 7 days back from today\n"},
      {{"--relative-date", "-5m"}, "date should be in the past\n"},
      {{"--from", Iso(now - 600), "--to", Iso(now - 1200)}, "to date must be after from date\n"},
      {{"--from", "in 2 hours"}, "date should be in the past\n"},
      {{"--relative-date", "garbage"},
       "error parsing date range: cannot understand \"garbage\" as a date or time range\n"},
      {{"--from", "soon"},
       "error parsing from date: cannot understand \"soon\" as a date or time\n"},
      {{"--from", "yesterday", "--to", "later"},
       "error parsing to date: cannot understand \"later\" as a date or time\n"},
      {{"--from", "yesterday blah"},
       "error parsing from date: cannot understand \"blah\" in \"yesterday blah\"\n"},
  };
  for (const Case& c : cases) {
    RunResult result = Run(c.args);
    // A refusal ends with status 0 and its message on standard output. args[1] is the value of the
    // first flag and serves as the label, so each case needs at least two arguments.
    EXPECT_EQ(result.status, 0) << c.args[1];
    EXPECT_EQ(result.out, c.out) << c.args[1];
    EXPECT_EQ(result.err, "") << c.args[1];
  }
  // One look after the loop covers all the cases, since the requests of a test pile up.
  EXPECT_TRUE(MetricsRequests().empty());
}

TEST_F(MetricsTest, ToWithoutFromTakesTheErrorPath) {
  // "now" is also the default of --to, with which DefaultWindows passes. The rule therefore
  // depends on the flag being given and not on its value.
  for (const char* to : {"now", "2 hours ago"}) {
    RunResult result = Run({"--to", to});
    EXPECT_EQ(result.status, 1) << to;
    EXPECT_EQ(result.out, "the 'from' flag is required when 'to' is provided\n");
    // The error stream goes on with the usage text, of which just the beginning is compared.
    EXPECT_EQ(
        result.err.rfind("Error: the 'from' flag is required when 'to' is provided\nUsage:", 0), 0u)
        << result.err;
  }
  EXPECT_TRUE(MetricsRequests().empty());
}

TEST_F(MetricsTest, FrameworkRules) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // "a" is given as a date in the third case and the group rule still answers, so the flags are
  // checked before the dates. In both group messages the first bracket lists the group in its
  // declared order and the second lists the flags that were set, sorted by name.
  const Case cases[] = {
      {{"get", "metrics"}, "required flag(s) \"pipeline-name\", \"pipeline-version\" not set"},
      {{"get", "metrics", "--pipeline-name", "x"}, "required flag(s) \"pipeline-version\" not set"},
      {{"get", "metrics", "--pipeline-name", "x", "--pipeline-version", "1", "--from", "a",
        "--relative-date", "1h"},
       "if any flags in the group [from relative-date] are set none of the others can be; "
       "[from relative-date] were all set"},
      {{"get", "metrics", "--pipeline-name", "x", "--pipeline-version", "1", "--to", "now",
        "--relative-date", "1h"},
       "if any flags in the group [to relative-date] are set none of the others can be; "
       "[relative-date to] were all set"},
  };
  for (const Case& c : cases) {
    // The cases hold whole command lines, since Run would supply the very flags whose absence is
    // tested.
    RunResult result = home_.Run(c.args, {{"LUMETRACTL_API_HOST", platform_.url()}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, c.message + "\n");
    EXPECT_EQ(result.err.rfind("Error: " + c.message + "\n", 0), 0u) << result.err;
  }
  EXPECT_TRUE(MetricsRequests().empty());
}

TEST_F(MetricsTest, JsonPrintsTheAnswerBack) {
  platform_.On("GET", kMetricsPath,
               FakeResponse{200, R"({"status": "NEW", "metrics": {"errors": {"total": 1000000}},
                                     "a<b": [1.5, null]})"});
  for (const char* flag : {"-o", "--output"}) {
    RunResult result = Run({flag});
    EXPECT_EQ(result.status, 0) << result.err;
    // Members come out sorted by name, "<" becomes an escape, and the total stays 1000000 instead
    // of turning into an exponent. Members the table does not know, such as "a<b", are kept.
    EXPECT_EQ(result.out,
              "{\n"
              "  \"a\\u003cb\": [\n"
              "    1.5,\n"
              "    null\n"
              "  ],\n"
              "  \"metrics\": {\n"
              "    \"errors\": {\n"
              "      \"total\": 1000000\n"
              "    }\n"
              "  },\n"
              "  \"status\": \"NEW\"\n"
              "}\n");
  }
}

TEST_F(MetricsTest, UndecodableAnswers) {
  platform_.On("GET", kMetricsPath, FakeResponse{200, "<html>"});
  RunResult json = Run({"-o"});
  // The same broken answer fails the run in JSON form but leaves status 0 in table form.
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.out.rfind("Error parsing JSON: ", 0), 0u) << json.out;
  RunResult table = Run({});
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.out.rfind("Error parsing JSON: ", 0), 0u) << table.out;

  // A type mismatch only fails the table.
  platform_.On("GET", kMetricsPath, FakeResponse{200, R"({"pipelineVersionMajor": "3"})"});
  RunResult mismatch = Run({});
  EXPECT_EQ(mismatch.status, 0);
  EXPECT_EQ(mismatch.out.rfind("Error parsing JSON: ", 0), 0u) << mismatch.out;
  // The first line break is also the last character, so the output is exactly one line and no
  // table follows the error.
  EXPECT_EQ(mismatch.out.find('\n'), mismatch.out.size() - 1);
  RunResult generic = Run({"-o"});
  EXPECT_EQ(generic.status, 0);
  EXPECT_EQ(generic.out, "{\n  \"pipelineVersionMajor\": \"3\"\n}\n");
}

}  // namespace
