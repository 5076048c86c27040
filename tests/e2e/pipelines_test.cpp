/*
 * Runs `get pipeline` and `create pipeline` through the built binary against the fake platform and
 * compares exit status, printed text and recorded requests. The tests go from the paged listing to
 * a single pipeline in its several forms and on to creation. An answer has to be registered before
 * the run that needs it, and a later one for the same path replaces it. Recorded requests pile up
 * within a test, so loops compare with a count taken before the run. Small helpers build the
 * expected tables, the answer pages and the query values.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <regex>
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

// The listing goes to this path. A single pipeline is read from kPipelinesPath plus its
// identifier, and creation posts to kPipelinesPath itself.
constexpr const char* kSearchPath = "/design/realms/realm-a/pipelines/search";
constexpr const char* kPipelinesPath = "/design/realms/realm-a/pipelines";
// Written as it stands in the raw query, with the "@" encoded. For a single pipeline it is the
// whole query.
constexpr const char* kEmail = "lumetra-ctl-email=user%40example.com";
// The line breaks before and after the text are part of the output and are compared too.
constexpr const char* kSpecsHint =
    "\nThe flowspec or allspecs can only be displayed when the pipeline-id is referenced\n\n";

// One table line: every cell but the last filled with spaces to its column's width.
std::string Line(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
  // With a width of 10, "orders" is followed by 4 spaces. Each width has to be at least as large
  // as its cell: a smaller one would wrap the unsigned subtraction to a huge count and std::string
  // would throw. The width of the last column is never read, so four widths serve five cells.
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    line += cells[i];
    if (i + 1 < cells.size()) line += std::string(widths[i] - cells[i].size(), ' ');
  }
  return line + "\n";
}

// Builds an answer page. `content` is pasted in as it is: no text for an empty page, or objects
// joined by commas. `number` counts from 0, so 1 is printed as page 2. The last three members are
// fixed and do not follow the arguments.
std::string Page(const std::string& content, bool last, int total_pages, int total_elements,
                 int number) {
  return R"({"content":[)" + content + R"(],"last":)" + (last ? "true" : "false") +
         R"(,"totalPages":)" + std::to_string(total_pages) + R"(,"totalElements":)" +
         std::to_string(total_elements) + R"(,"number":)" + std::to_string(number) +
         R"(,"first":true,"size":10,"numberOfElements":2})";
}

// The major version is 3 in the outer _id but 9 in `latest`, whose minor is 12. The expected cell
// "3.12" thus shows which of the two places each half comes from.
const std::string kOrders =
    R"({"_id":{"name":"orders","versionMajor":3},"projectName":"sales",)"
    R"("latest":{"_id":"id-1","name":"orders","versionMajor":9,"versionMinor":12,"disabled":false}})";
// An empty project name is shown as "-", and `latest` carries neither a name nor a major version
// here, so the row needs the outer ones.
const std::string kBilling = R"({"_id":{"name":"billing","versionMajor":1},"projectName":"",)"
                             R"("latest":{"_id":"id-2","versionMinor":0,"disabled":true}})";

// Each width is the longest cell of the column plus 3: "billing" gives 10, PIPELINE-ID 14, VERSION
// 10 and PROJECT-NAME 15. A table that has "orders" as its longest name uses 9 instead.
const std::vector<std::size_t> kListWidths = {10, 14, 10, 15};
// Built when the program starts, out of kListWidths. Objects of one source file are initialized
// from top to bottom, so the widths have to stay above it.
const std::string kListTable =
    Line({"NAME", "PIPELINE-ID", "VERSION", "PROJECT-NAME", "ARCHIVED"}, kListWidths) +
    Line({"---", "---", "---", "---", "---"}, kListWidths) +
    Line({"orders", "id-1", "3.12", "sales", "false"}, kListWidths) +
    Line({"billing", "id-2", "1.0", "-", "true"}, kListWidths);

// Adds nothing to the shared fixture but a name for the suite. No answer is registered up front,
// so each test that expects one sets its own.
class PipelinesTest : public testsupport::FakePlatformTest {};

// ---- listing ----

TEST_F(PipelinesTest, ListingSendsTheSearchQueryOfItsFlags) {
  struct Case {
    std::vector<std::string> flags;
    std::string query;
  };
  // The pairs that follow the email in name order when no filter is given. projectIdOrName sorts
  // between page and versionMajor, so the cases with a project have to spell out the tail.
  const std::string defaults_tail = "&name=&page=0&versionMajor=&versionMinor=";
  // The page is sent one lower than typed: 3 becomes 2, and 0 becomes -1 without being refused. A
  // minor version of "x" goes out unchecked as well. Empty filters are still sent, whereas
  // projectIdOrName appears only with a project flag, and both project flags fill that one
  // parameter. In values a space becomes "+" and a letter outside ASCII is encoded byte by byte.
  const Case cases[] = {
      {{}, std::string("disabled=false&includeHistory=false&") + kEmail + defaults_tail},
      {{"--page", "3"},
       std::string("disabled=false&includeHistory=false&") + kEmail +
           "&name=&page=2&versionMajor=&versionMinor="},
      {{"--page", "0"},
       std::string("disabled=false&includeHistory=false&") + kEmail +
           "&name=&page=-1&versionMajor=&versionMinor="},
      {{"-n", "a&b=c#d+e f", "--pipeline-version-major", "2", "--pipeline-version-minor", "x"},
       std::string("disabled=false&includeHistory=false&") + kEmail +
           "&name=a%26b%3Dc%23d%2Be+f&page=0&versionMajor=2&versionMinor=x"},
      {{"--name", "caf\xC3\xA9/?"},
       std::string("disabled=false&includeHistory=false&") + kEmail +
           "&name=caf%C3%A9%2F%3F&page=0&versionMajor=&versionMinor="},
      {{"-a", "--show-versions"},
       std::string("disabled=true&includeHistory=true&") + kEmail + defaults_tail},
      {{"--project-name", "My Project"},
       std::string("disabled=false&includeHistory=false&") + kEmail +
           "&name=&page=0&projectIdOrName=My+Project&versionMajor=&versionMinor="},
      {{"--project-id", "0b6f1a52-8c8e-4b53-9b1c-8f0d7e6a5b4c"},
       std::string("disabled=false&includeHistory=false&") + kEmail +
           "&name=&page=0&projectIdOrName=0b6f1a52-8c8e-4b53-9b1c-8f0d7e6a5b4c&versionMajor=&"
           "versionMinor="},
  };
  platform_.On("GET", kSearchPath, FakeResponse{200, Page(kOrders, true, 1, 1, 0)});
  for (const Case& c : cases) {
    std::vector<std::string> args = {"get", "pipeline"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    // The cases share one recording, so each is measured against the count before its own run.
    std::size_t before = Requests().size();
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    auto requests = Requests();
    // ASSERT, because back() on an empty list would be undefined.
    ASSERT_EQ(requests.size(), before + 1) << testing::PrintToString(c.flags);
    EXPECT_EQ(requests.back().method, "GET");
    EXPECT_EQ(requests.back().path, kSearchPath);
    EXPECT_EQ(requests.back().query, c.query) << testing::PrintToString(c.flags);
  }
}

TEST_F(PipelinesTest, TablePrintsAFooterOnEveryPageButTheLast) {
  platform_.On("GET", kSearchPath,
               FakeResponse{200, Page(kOrders + "," + kBilling, false, 5, 41, 1)});
  RunResult middle = Run({"get", "pipelines", "--page", "2"});
  EXPECT_EQ(middle.status, 0) << middle.err;
  // The numbers come from the answer: 41 elements, 5 pages, and page number 1 shown as 2.
  EXPECT_EQ(middle.out, kListTable + "\nYou have 41 pipelines - page 2 of 5\n");

  // The same rows, but `last` is true and the number is 4, which is page 5 of 5. The output then
  // has to end with the table.
  platform_.On("GET", kSearchPath,
               FakeResponse{200, Page(kOrders + "," + kBilling, true, 5, 41, 4)});
  RunResult last = Run({"get", "pipeline", "--page", "5"});
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(last.out, kListTable);
}

TEST_F(PipelinesTest, ShowVersionsGivesOneRowPerHistoryEntry) {
  // The outer major version is 3 while each history entry says 7, and the rows show 3. Identifier,
  // minor version, project and archived state come from the entry. Neither `latest` nor the outer
  // project name appears, not even for the entry whose own project is empty, which shows "-".
  const std::string with_history =
      R"({"_id":{"name":"orders","versionMajor":3},"projectName":"outer",)"
      R"("latest":{"_id":"latest","versionMinor":9},"history":[)"
      R"({"_id":"h-1","versionMajor":7,"versionMinor":0,"projectName":"p1","disabled":false},)"
      R"({"_id":"h-2","versionMajor":7,"versionMinor":1,"projectName":"","disabled":true},)"
      R"({"_id":"h-3","versionMajor":7,"versionMinor":2,"projectName":"p3","disabled":false}]})";
  platform_.On("GET", kSearchPath, FakeResponse{200, Page(with_history, true, 1, 1, 0)});
  RunResult result = Run({"get", "pipeline", "--show-versions"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::size_t> w = {9, 14, 10, 15};
  EXPECT_EQ(result.out, Line({"NAME", "PIPELINE-ID", "VERSION", "PROJECT-NAME", "ARCHIVED"}, w) +
                            Line({"---", "---", "---", "---", "---"}, w) +
                            Line({"orders", "h-1", "3.0", "p1", "false"}, w) +
                            Line({"orders", "h-2", "3.1", "-", "true"}, w) +
                            Line({"orders", "h-3", "3.2", "p3", "false"}, w));
}

TEST_F(PipelinesTest, MembersOfTheWrongTypeDoNotHideTheRest) {
  // Each member of the wrong type falls back to its empty value on its own. The major version "3"
  // is a text and counts as 0, which gives "0.4"; "no" counts as false, both for `disabled` and
  // for `last`, so the footer is printed.
  const std::string odd =
      R"({"content":[{"_id":{"name":"orders","versionMajor":"3"},"projectName":"sales",)"
      R"("latest":{"_id":"id-1","versionMinor":4,"disabled":"no","flowSpec":"x"}}],)"
      R"("last":"no","totalPages":2,"totalElements":12,"number":0})";
  platform_.On("GET", kSearchPath, FakeResponse{200, odd});
  RunResult result = Run({"get", "pipeline"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::size_t> w = {9, 14, 10, 15};
  EXPECT_EQ(result.out, Line({"NAME", "PIPELINE-ID", "VERSION", "PROJECT-NAME", "ARCHIVED"}, w) +
                            Line({"---", "---", "---", "---", "---"}, w) +
                            Line({"orders", "id-1", "0.4", "sales", "false"}, w) +
                            "\nYou have 12 pipelines - page 1 of 2\n");
}

TEST_F(PipelinesTest, EmptyOrUndecodablePageIsNoResourcesFound) {
  // An empty page, a page that is not JSON, an empty body and a `content` that is not an array all
  // end in the same message with status 0.
  for (const std::string& body : {Page("", true, 0, 0, 0), std::string("<html>oops</html>"),
                                  std::string(""), std::string(R"({"content":"none"})")}) {
    platform_.On("GET", kSearchPath, FakeResponse{200, body});
    RunResult result = Run({"get", "pipeline"});
    EXPECT_EQ(result.status, 0) << body;
    EXPECT_EQ(result.out, "No resources found.\n") << body;
  }
}

TEST_F(PipelinesTest, JsonModePrintsThePlatformsPageBack) {
  platform_.On("GET", kSearchPath,
               FakeResponse{200, R"({"totalPages":3,"last":false,"content":[],"number":0,)"
                                 R"("extra":{"b":1e21,"a":"<&>"}})"});
  RunResult result = Run({"get", "pipeline", "-o"});
  EXPECT_EQ(result.status, 0) << result.err;
  // The whole page is printed, including `extra`, with members sorted by name at each level. An
  // empty array stays on one line, 1e21 is written as 1e+21, and the characters of "<&>" become
  // escapes.
  EXPECT_EQ(result.out,
            "{\n"
            "  \"content\": [],\n"
            "  \"extra\": {\n"
            "    \"a\": \"\\u003c\\u0026\\u003e\",\n"
            "    \"b\": 1e+21\n"
            "  },\n"
            "  \"last\": false,\n"
            "  \"number\": 0,\n"
            "  \"totalPages\": 3\n"
            "}\n");

  platform_.On("GET", kSearchPath, FakeResponse{200, "not json"});
  RunResult broken = Run({"get", "pipeline", "--output"});
  EXPECT_EQ(broken.status, 0);
  // An undecodable listing prints "null" with status 0. The same flag for a single pipeline
  // reports an error with status 1.
  EXPECT_EQ(broken.out, "null\n");
}

TEST_F(PipelinesTest, SpecFlagsWithoutAnIdentifierOnlyPrintAHint) {
  for (const char* flag : {"--flowspec", "--allspecs"}) {
    RunResult result = Run({"get", "pipeline", flag, "-n", "orders"});
    EXPECT_EQ(result.status, 0) << flag;
    EXPECT_EQ(result.out, kSpecsHint) << flag;
  }
  // The hint is given without asking the platform, so the name filter is not used to find a
  // pipeline either.
  EXPECT_TRUE(Requests().empty());
}

TEST_F(PipelinesTest, FlagErrorsEndWithStatusOneBeforeAnyRequest) {
  // Two flags that exclude each other, and a page that is not a number. Both are caught while the
  // command line is read.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"get", "pipeline", "--project-id", "a", "--project-name", "b"},
        std::vector<std::string>{"get", "pipeline", "--page", "x"}}) {
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 1) << testing::PrintToString(args);
    EXPECT_FALSE(result.err.empty());
  }
  EXPECT_TRUE(Requests().empty());
}

// ---- one pipeline ----

const std::string kPipeline =
    R"({"_id":"internal-1","id":"old-1","name":"orders","versionMajor":3,"versionMinor":12,)"
    R"("disabled":true,"projectName":"sales","flowSpec":{"start":[{"step":"http","timeout":30}]},)"
    R"("inSpec":{},"outSpec":{"z":1,"a":1.5}})";

// "orders" is the longest name, so the first width is 6 + 3 = 9.
const std::vector<std::size_t> kSummaryWidths = {9, 14, 10, 15};

TEST_F(PipelinesTest, SummaryShowsTheAnswersIdAndIgnoresListingFlags) {
  platform_.On("GET", std::string(kPipelinesPath) + "/p-1", FakeResponse{200, kPipeline});
  // The asked identifier "p-1", the answer's _id "internal-1" and its id "old-1" all differ, so
  // the "old-1" in the row can only come from the member id.
  RunResult result = Run({"get", "pipeline", "--pipeline-id", "p-1", "-n", "other", "--page", "4",
                          "-a", "--show-versions"});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto& w = kSummaryWidths;
  EXPECT_EQ(result.out, Line({"NAME", "PIPELINE-ID", "VERSION", "PROJECT-NAME", "ARCHIVED"}, w) +
                            Line({"---", "---", "---", "---", "---"}, w) +
                            Line({"orders", "old-1", "3.12", "sales", "true"}, w));
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // No page, name or history parameter is left in the query, although the command line gave those
  // flags.
  EXPECT_EQ(requests[0].query, kEmail);
}

TEST_F(PipelinesTest, SummaryOfAnAnswerWithoutIdOrVersions) {
  // The longest cell of the first column is the heading NAME, so its width is 4 + 3 = 7.
  const std::vector<std::size_t> w = {7, 14, 10, 15};
  struct Case {
    std::string body;
    std::string row;
  };
  // A missing id is shown as "-" and is not replaced by _id. An answer that is not JSON gives a
  // row of empty values and no error, unlike the other forms of the same command.
  const Case cases[] = {
      {R"({"_id":"internal-only","name":"x"})", Line({"x", "-", "0.0", "-", "false"}, w)},
      {"<html>", Line({"-", "-", "0.0", "-", "false"}, w)},
  };
  for (const Case& c : cases) {
    platform_.On("GET", std::string(kPipelinesPath) + "/p-2", FakeResponse{200, c.body});
    RunResult result = Run({"get", "pipeline", "--pipeline-id", "p-2"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, Line({"NAME", "PIPELINE-ID", "VERSION", "PROJECT-NAME", "ARCHIVED"}, w) +
                              Line({"---", "---", "---", "---", "---"}, w) + c.row)
        << c.body;
  }
}

TEST_F(PipelinesTest, IdentifierTravelsAsOneEncodedPathSegment) {
  const std::string id = "a/b?c#d&e+f g\xC3\xA9";
  // In a path a space becomes %20, where a query value would have "+". The slash has to be encoded
  // too, or the identifier would split into two segments and name another resource.
  const std::string path = std::string(kPipelinesPath) + "/a%2Fb%3Fc%23d%26e%2Bf%20g%C3%A9";
  platform_.On("GET", path, FakeResponse{200, kPipeline});
  RunResult result = Run({"get", "pipeline", "--pipeline-id", id});
  EXPECT_EQ(result.status, 0) << result.out;
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The recorded path is the encoded one, so it shows what was sent and not what it decodes to.
  EXPECT_EQ(requests[0].path, path);
  EXPECT_EQ(requests[0].query, kEmail);
}

// The members of this document keep a fixed order of their own, while the names inside each spec
// are sorted: "a" comes before "z" although kPipeline has them the other way round. The version is
// joined to "3.12", archived is the answer's `disabled`, and triggerSpec is null because kPipeline
// has none.
const std::string kAllSpecs =
    "{\n"
    "  \"name\": \"orders\",\n"
    "  \"id\": \"old-1\",\n"
    "  \"version\": \"3.12\",\n"
    "  \"archived\": true,\n"
    "  \"flowSpec\": {\n"
    "    \"start\": [\n"
    "      {\n"
    "        \"step\": \"http\",\n"
    "        \"timeout\": 30\n"
    "      }\n"
    "    ]\n"
    "  },\n"
    "  \"triggerSpec\": null,\n"
    "  \"inSpec\": {},\n"
    "  \"outSpec\": {\n"
    "    \"a\": 1.5,\n"
    "    \"z\": 1\n"
    "  },\n"
    "  \"projectName\": \"sales\"\n"
    "}\n";

// The flowSpec value alone, indented as a document of its own.
const std::string kFlowSpec =
    "{\n"
    "  \"start\": [\n"
    "    {\n"
    "      \"step\": \"http\",\n"
    "      \"timeout\": 30\n"
    "    }\n"
    "  ]\n"
    "}\n";

// The answer as it came, with sorted names. Unlike kAllSpecs it keeps _id and the two separate
// version members, and a missing triggerSpec is not added.
const std::string kWholePipeline =
    "{\n"
    "  \"_id\": \"internal-1\",\n"
    "  \"disabled\": true,\n"
    "  \"flowSpec\": {\n"
    "    \"start\": [\n"
    "      {\n"
    "        \"step\": \"http\",\n"
    "        \"timeout\": 30\n"
    "      }\n"
    "    ]\n"
    "  },\n"
    "  \"id\": \"old-1\",\n"
    "  \"inSpec\": {},\n"
    "  \"name\": \"orders\",\n"
    "  \"outSpec\": {\n"
    "    \"a\": 1.5,\n"
    "    \"z\": 1\n"
    "  },\n"
    "  \"projectName\": \"sales\",\n"
    "  \"versionMajor\": 3,\n"
    "  \"versionMinor\": 12\n"
    "}\n";

TEST_F(PipelinesTest, FormsAndTheirPrecedence) {
  platform_.On("GET", std::string(kPipelinesPath) + "/p-1", FakeResponse{200, kPipeline});
  struct Case {
    std::vector<std::string> flags;
    // A reference is enough, since the expected texts above live until the program ends.
    const std::string& out;
  };
  // -o wins over both spec flags, and --allspecs wins over --flowspec even when it is combined
  // with it.
  const Case cases[] = {
      {{"-o"}, kWholePipeline},    {{"-o", "--flowspec", "--allspecs"}, kWholePipeline},
      {{"--allspecs"}, kAllSpecs}, {{"--allspecs", "--flowspec"}, kAllSpecs},
      {{"--flowspec"}, kFlowSpec},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"get", "pipeline", "--pipeline-id", "p-1"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 0) << testing::PrintToString(c.flags);
    EXPECT_EQ(result.out, c.out) << testing::PrintToString(c.flags);
  }
}

TEST_F(PipelinesTest, FlowSpecFormFailures) {
  struct Case {
    std::string body;
    std::string out_prefix;
    // True when out_prefix is the whole output, false when a detail follows it that is not
    // compared.
    bool exact;
  };
  // A flowSpec that is null is printed as such, but one that is absent is an error. So is a text
  // or an array, because an object is expected, and an answer that is not JSON at all ends in the
  // same message.
  const Case cases[] = {
      {R"({"name":"x","flowSpec":null})", "null\n", true},
      {R"({"name":"x"})", "Error unmarshalling flowSpec: ", false},
      {R"({"name":"x","flowSpec":"text"})", "Error unmarshalling flowSpec: ", false},
      {R"({"name":"x","flowSpec":[1]})", "Error unmarshalling flowSpec: ", false},
      {"<html>", "Error unmarshalling flowSpec: ", false},
  };
  for (const Case& c : cases) {
    platform_.On("GET", std::string(kPipelinesPath) + "/p-3", FakeResponse{200, c.body});
    RunResult result = Run({"get", "pipeline", "--pipeline-id", "p-3", "--flowspec"});
    EXPECT_EQ(result.status, 0) << c.body;
    if (c.exact) {
      EXPECT_EQ(result.out, c.out_prefix) << c.body;
    } else {
      EXPECT_EQ(result.out.rfind(c.out_prefix, 0), 0u) << result.out;
      // The 1 stands for the closing line break, so at least one character of detail has to follow
      // the prefix.
      EXPECT_GT(result.out.size(), c.out_prefix.size() + 1) << result.out;
      // The first line break is the last character, so the error takes exactly one line.
      EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
    }
  }
}

TEST_F(PipelinesTest, AllSpecsWritesNullForAMissingFlowSpec) {
  platform_.On("GET", std::string(kPipelinesPath) + "/p-4",
               FakeResponse{200, R"({"id":"old-4","name":"bare"})"});
  RunResult result = Run({"get", "pipeline", "--pipeline-id", "p-4", "--allspecs"});
  EXPECT_EQ(result.status, 0);
  // Missing specs become null here, where --flowspec reports an error for the same gap. A missing
  // project name stays an empty text instead of the "-" of the summary, and missing versions count
  // as 0.
  EXPECT_EQ(result.out,
            "{\n  \"name\": \"bare\",\n  \"id\": \"old-4\",\n  \"version\": \"0.0\",\n"
            "  \"archived\": false,\n  \"flowSpec\": null,\n  \"triggerSpec\": null,\n"
            "  \"inSpec\": null,\n  \"outSpec\": null,\n  \"projectName\": \"\"\n}\n");
}

TEST_F(PipelinesTest, UndecodableAnswersInJsonAndAllSpecsForms) {
  platform_.On("GET", std::string(kPipelinesPath) + "/p-5", FakeResponse{200, "<html>"});
  RunResult json = Run({"get", "pipeline", "--pipeline-id", "p-5", "-o"});
  // The JSON form fails the run, while the allspecs form below prints its error and ends with 0.
  // The two messages also spell "unmarshaling" differently, so their prefixes are not
  // interchangeable.
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.out.rfind("Error unmarshaling pipeline: ", 0), 0u) << json.out;

  RunResult specs = Run({"get", "pipeline", "--pipeline-id", "p-5", "--allspecs"});
  EXPECT_EQ(specs.status, 0);
  EXPECT_EQ(specs.out.rfind("Error unmarshalling body: ", 0), 0u) << specs.out;

  // A member of the wrong type makes the pipeline undecodable for the allspecs document.
  platform_.On("GET", std::string(kPipelinesPath) + "/p-6",
               FakeResponse{200, R"({"name":"x","versionMajor":"one"})"});
  // Stricter than the listing, where a version of the wrong type counts as 0 and the row is still
  // printed.
  RunResult typed = Run({"get", "pipeline", "--pipeline-id", "p-6", "--allspecs"});
  EXPECT_EQ(typed.status, 0);
  EXPECT_EQ(typed.out.rfind("Error unmarshalling body: ", 0), 0u) << typed.out;
}

TEST_F(PipelinesTest, DetailRequestFailuresPrintTheMessageWithStatusZero) {
  struct Case {
    int status;
    std::string body;
    std::string out;
  };
  // With 404 the platform's own message is passed on. With 401 and an empty body a fixed text
  // takes its place.
  const Case cases[] = {
      {404, R"({"message":"Pipeline not found"})", "Pipeline not found\n"},
      {401, "",
       "Your credentials appear to be invalid, you are not authorized to run, please "
       "check your secret file.\n"},
  };
  for (const Case& c : cases) {
    platform_.On("GET", std::string(kPipelinesPath) + "/p-7", FakeResponse{c.status, c.body});
    // "-a" selects no form, so that run covers the summary. All four print the same text, because
    // the failure is met before the form matters.
    for (const char* form : {"-o", "--allspecs", "--flowspec", "-a"}) {
      RunResult result = Run({"get", "pipeline", "--pipeline-id", "p-7", form});
      EXPECT_EQ(result.status, 0) << form;
      EXPECT_EQ(result.out, c.out) << form;
    }
  }
}

// ---- creation ----

constexpr const char* kProjectUuid = "0b6f1a52-8c8e-4b53-9b1c-8f0d7e6a5b4c";

// Returns the value still encoded. The name has to follow the start of the query or an "&", so
// "Id" would not match inside "projectId". An absent name and an empty value both give an empty
// text. The name goes into the pattern as it is and must not hold characters special to regular
// expressions.
std::string QueryValue(const std::string& query, const std::string& name) {
  std::smatch match;
  std::regex pattern("(?:^|&)" + name + "=([^&]*)");
  return std::regex_search(query, match, pattern) ? match[1].str() : "";
}

// Milliseconds, the unit of the createdAt member that is compared with it.
std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST_F(PipelinesTest, CreationWithAProjectUuidSendsTheDocument) {
  platform_.On("POST", kPipelinesPath, FakeResponse{201, R"({"id":"new"})"});
  // The readings enclose the run, so the creation time in the document has to lie between them.
  std::int64_t before = NowMillis();
  RunResult result = Run({"create", "pipeline", "-n", "orders", "-p", kProjectUuid});
  std::int64_t after = NowMillis();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Pipeline created successfully\n");

  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  const RecordedRequest& post = requests[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.path, kPipelinesPath);
  EXPECT_EQ(post.Header("Content-Type"), "application/json");
  std::string tracking = QueryValue(post.query, "trackingId");
  // The pattern is that of a random UUID in lower case: the third group starts with 4 and the
  // fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(
      tracking, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << post.query;
  // The tracking identifier changes from run to run, so the value just checked is put back in. The
  // comparison then proves that the query holds nothing else.
  EXPECT_EQ(post.query,
            std::string(kEmail) + "&projectId=" + kProjectUuid + "&trackingId=" + tracking);

  std::smatch created;
  // ASSERT, because created[1] is converted to a number next and would be empty without a match.
  ASSERT_TRUE(std::regex_search(post.body, created, std::regex(R"("createdAt":(\d+))")))
      << post.body;
  std::int64_t created_at = std::stoll(created[1].str());
  EXPECT_GE(created_at, before);
  EXPECT_LE(created_at, after);
  // The creation time is set to 0 first, so the rest can be compared as one exact text, including
  // the order of members. No description was given, and it is sent as an empty text.
  EXPECT_EQ(std::regex_replace(post.body, std::regex(R"("createdAt":\d+)"), R"("createdAt":0)"),
            R"({"canvasVersion":2,"description":"","flowSpec":{"start":[]},"inSpec":{},)"
            R"("metadata":{"createdAt":0,"disconnectedFlowSpecs":[]},"name":"orders",)"
            R"("outSpec":{},"thumbnailName":"e11c3d9f-d744-4c27-94d1-6f1ce92cd4dc.jpg",)"
            R"("triggerSpec":{},"versionMajor":1,"versionMinor":0})");
}

TEST_F(PipelinesTest, EveryUuidFormIsSentAsTyped) {
  // An empty body with status 200 is enough for success, so the answer to the creation does not
  // have to be JSON.
  platform_.On("POST", kPipelinesPath, FakeResponse{200, ""});
  struct Case {
    std::string project;
    std::string encoded;
  };
  // Without dashes, in braces, with a URN prefix in mixed case, and all zeros: each counts as an
  // identifier, and nothing is normalized before it is sent. The second column differs from the
  // first only by the query encoding.
  const Case cases[] = {
      {"0B6F1A528C8E4B539B1C8F0D7E6A5B4C", "0B6F1A528C8E4B539B1C8F0D7E6A5B4C"},
      {"{0b6f1a52-8c8e-4b53-9b1c-8f0d7e6a5b4c}", "%7B0b6f1a52-8c8e-4b53-9b1c-8f0d7e6a5b4c%7D"},
      {"URN:uuid:0b6f1a52-8c8e-4b53-9b1c-8f0d7e6a5b4c",
       "URN%3Auuid%3A0b6f1a52-8c8e-4b53-9b1c-8f0d7e6a5b4c"},
      {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
  };
  for (const Case& c : cases) {
    std::size_t before = Requests().size();
    RunResult result = Run({"create", "pipeline", "--name", "x", "--project", c.project});
    EXPECT_EQ(result.status, 0) << c.project;
    EXPECT_EQ(result.out, "Pipeline created successfully\n");
    auto requests = Requests();
    ASSERT_EQ(requests.size(), before + 1) << c.project;  // no project lookup
    EXPECT_EQ(requests.back().method, "POST");
    EXPECT_EQ(QueryValue(requests.back().query, "projectId"), c.encoded);
  }
}

TEST_F(PipelinesTest, CreationWithAProjectNameLooksItUpFirst) {
  // The project name travels as one path segment, with its space as %20 and its slash as %2F.
  const std::string lookup = "/design/realms/realm-a/projects/My%20Proj%2F%C3%A9%3F%23%26%2B";
  // This id holds a space and an "&", so it also shows the encoding on its way into the next
  // request.
  platform_.On("GET", lookup, FakeResponse{200, R"({"id":"proj 7&x","name":"My Proj"})"});
  platform_.On("POST", kPipelinesPath, FakeResponse{201, "{}"});
  RunResult result =
      Run({"create", "pipeline", "-n", "orders", "-d", "d", "-p", "My Proj/\xC3\xA9?#&+"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Pipeline created successfully\n");
  auto requests = Requests();
  // The lookup has to come first, since the creation needs the id from its answer.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, lookup);
  EXPECT_EQ(requests[0].query, kEmail);
  EXPECT_EQ(requests[1].method, "POST");
  // The id from the lookup is sent, not the name that was typed, and in a query its space becomes
  // "+".
  EXPECT_EQ(QueryValue(requests[1].query, "projectId"), "proj+7%26x");
}

TEST_F(PipelinesTest, CreationStopsWhenTheProjectCannotBeResolved) {
  const std::string lookup = "/design/realms/realm-a/projects/sales";
  struct Case {
    int status;
    std::string body;
    std::string out;
  };
  // A failed lookup prints the platform's message. A successful one has to hold an id that is a
  // text and not empty: the cases go through an empty object, an array, a missing id, a number and
  // an empty text.
  const Case cases[] = {
      {404, R"({"message":"Project does not exist"})", "Project does not exist\n"},
      {200, "{}", "Project not found\n"},
      {200, "[]", "Project not found\n"},
      {200, R"({"name":"sales"})", "Project not found\n"},
      {200, R"({"id":17,"name":"sales"})", "Project not found\n"},
      {200, R"({"id":"","name":"sales"})", "Project not found\n"},
  };
  for (const Case& c : cases) {
    platform_.On("GET", lookup, FakeResponse{c.status, c.body});
    RunResult result = Run({"create", "pipeline", "-n", "orders", "-p", "sales"});
    EXPECT_EQ(result.status, 0) << c.body;
    EXPECT_EQ(result.out, c.out) << c.body;
  }
  // No creation was posted in any of the cases, although each run ended with status 0.
  for (const RecordedRequest& r : Requests()) EXPECT_EQ(r.method, "GET");
}

TEST_F(PipelinesTest, TwoRunsDifferOnlyInTrackingIdAndCreationTime) {
  platform_.On("POST", kPipelinesPath, FakeResponse{201, "{}"});
  // Quotes, backslashes, a line break, a tab and angle brackets all need care in JSON. Parsing the
  // body further down has to give back exactly this text.
  const std::string description = "say \"hi\" \\ back\nslash\ttab <b>";
  for (int i = 0; i < 2; ++i) {
    RunResult result =
        Run({"create", "pipeline", "-n", "orders", "-d", description, "-p", kProjectUuid});
    // ASSERT stops at the first failed run, since the comparison below needs two good documents.
    ASSERT_EQ(result.status, 0) << result.out;
  }
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(QueryValue(requests[0].query, "trackingId"),
            QueryValue(requests[1].query, "trackingId"));
  auto first = nlohmann::json::parse(requests[0].body);
  auto second = nlohmann::json::parse(requests[1].body);
  EXPECT_EQ(first["description"], description);
  EXPECT_NE(first["metadata"]["createdAt"], second["metadata"]["createdAt"]);
  // The creation time is taken out of both documents so that the final comparison covers all that
  // is left. The tracking identifier needs no such step, because it travels in the query.
  first["metadata"].erase("createdAt");
  second["metadata"].erase("createdAt");
  EXPECT_EQ(first, second);
}

TEST_F(PipelinesTest, CreationNeedsNameAndProject) {
  // The project is missing, then the name, then both. Each time the message has to appear on
  // standard error, and no request may be sent.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"create", "pipeline", "-n", "orders"},
        std::vector<std::string>{"create", "pipeline", "-p", kProjectUuid},
        std::vector<std::string>{"create", "pipeline", "-d", "x"}}) {
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 1) << testing::PrintToString(args);
    EXPECT_NE(result.err.find("required flag"), std::string::npos) << result.err;
  }
  EXPECT_TRUE(Requests().empty());
}

TEST_F(PipelinesTest, EmptyRequiredValuesMeetTheRuleButFindNoProject) {
  // With an empty name the lookup path ends in the slash, and the answer has to be registered
  // under exactly that.
  const std::string lookup = "/design/realms/realm-a/projects/";
  platform_.On("GET", lookup, FakeResponse{200, "{}"});
  // Both flags are given, which is all that the required rule asks. The run goes on to the lookup,
  // whose answer holds no id, and stops there with status 0 instead of 1.
  RunResult result = Run({"create", "pipeline", "-n", "", "-p", ""});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Project not found\n");
}

}  // namespace
