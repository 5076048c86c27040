// get realm in process, over a transport that answers the version check and one realm request.
#include "realms/realm.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sstream>

#include "app/run_ended.h"
#include "support/scripted_transport.h"
#include "support/temp_dir.h"

namespace lumetra::realms {
namespace {

using testsupport::ScriptedTransport;

class GetRealmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_.settings.api_host = "http://versions.test";
    ctx_.account =
        Credentials{"api-key", "jwt-token", "u@example.com", "http://platform.test", "realm-a"};
  }

  // Runs GetRealm; the exit status when it ended the run, else -1.
  int Run(bool as_json) {
    try {
      GetRealm(ctx_, as_json);
    } catch (const RunEnded& ended) {
      return ended.status;
    }
    return -1;
  }

  testsupport::ConfigHome home_;
  ScriptedTransport transport_{HttpResponse{200, "{}"}};
  std::ostringstream out_, err_;
  std::istringstream in_;
  Context ctx_ =
      Context(out_, err_, in_).WithConfigDir(home_.config_dir()).WithTransport(transport_);
};

TEST_F(GetRealmTest, TableWithPlaceholderAndZeroLicence) {
  transport_.otherwise = HttpResponse{
      200, R"({"id": "r-1", "name": "Realm A", "description": "", "companyName": "ACME",
               "licenseTotal": 0, "unknown": [1]})"};
  EXPECT_EQ(Run(false), -1);
  EXPECT_EQ(out_.str(),
            "REALM     REALM-ID   DESCRIPTION   LICENSE\n"
            "---       ---        ---           ---\n"
            "Realm A   r-1        -             0\n");
  ASSERT_EQ(transport_.requests.size(), 1u);
  EXPECT_EQ(transport_.requests[0].url,
            "http://platform.test/design/realms/realm-a?lumetra-ctl-email=u%40example.com");
}

TEST_F(GetRealmTest, JsonPrintsEveryMemberSorted) {
  transport_.otherwise = HttpResponse{
      200, R"({"name": "Realm A", "licenseTotal": "12", "companyName": "ACME", "id": "r-1"})"};
  EXPECT_EQ(Run(true), -1);
  EXPECT_EQ(out_.str(),
            "{\n"
            "  \"companyName\": \"ACME\",\n"
            "  \"id\": \"r-1\",\n"
            "  \"licenseTotal\": \"12\",\n"
            "  \"name\": \"Realm A\"\n"
            "}\n");
}

TEST_F(GetRealmTest, DecodingFailuresEndWithStatusZero) {
  struct Case {
    const char* body;
    bool as_json;
  } cases[] = {
      {R"({"licenseTotal": "12"})", false}, {"<html>", false}, {"<html>", true}, {"", true}};
  for (const Case& c : cases) {
    out_.str("");
    transport_.otherwise = HttpResponse{200, c.body};
    EXPECT_EQ(Run(c.as_json), 0) << c.body;
    const std::string printed = out_.str();
    EXPECT_EQ(printed.rfind("Error unmarshaling realm: ", 0), 0u) << printed;
    EXPECT_GT(printed.size(), std::string("Error unmarshaling realm: \n").size()) << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
  }
}

TEST_F(GetRealmTest, RequestFailurePrintsTheLayersMessageAlone) {
  transport_.otherwise = HttpResponse{401, R"({"message": "nope"})"};
  EXPECT_EQ(Run(false), 0);
  EXPECT_EQ(out_.str(),
            "Your credentials appear to be invalid, you are not authorized to run, please check "
            "your secret file.\n");
}

}  // namespace
}  // namespace lumetra::realms
