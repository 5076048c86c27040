// The request layer in process, over a scripted transport: what it sends, in which order, and
// what it makes of the answers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <sstream>

#include "app/run_ended.h"
#include "platform/request.h"
#include "support/scripted_transport.h"
#include "support/temp_dir.h"
#include "util/version.h"

namespace lumetra::platform {
namespace {

const std::string kVersionCheckUrl =
    std::string("https://versions.test/pipeline/lumetra/v1/design/lumetractl/versions/") +
    kProgramVersion + "/check";

using testsupport::ScriptedTransport;

struct Record {
  static constexpr const char* kTypeName = "Record";
  std::string name;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("name", self.name);
  }
};

class RequestLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_.settings.api_host = "https://versions.test";
    ctx_.settings.version_check_key = "check-key";
    transport_.otherwise = Error("no answer scripted");
    ctx_.account = Credentials{"api-key", "jwt-token", "user+1@example.com", "http://platform.test",
                               "realm-a"};
  }

  // The one request after the version check.
  const HttpRequest& Request() {
    EXPECT_EQ(transport_.all.size(), 2u);
    return transport_.all.back();
  }

  testsupport::TempDir config_dir_;  // nothing is written there
  ScriptedTransport transport_;
  std::ostringstream out_, err_;
  std::istringstream in_;
  Context ctx_ =
      Context(out_, err_, in_).WithConfigDir(config_dir_.path() + "/").WithTransport(transport_);
};

TEST_F(RequestLayerTest, SendsCredentialsEmailAndLimitAfterTheVersionCheck) {
  transport_.answers.push_back(HttpResponse{200, "[1]"});
  Result<std::string> body = Send(
      ctx_,
      {"GET", RuntimePath("realm-a", {"deployments"}), {{"status", "R"}, {"environment", "prod"}}});
  ASSERT_TRUE(body) << body.error().message();
  EXPECT_EQ(*body, "[1]");

  ASSERT_EQ(transport_.all.size(), 2u);
  const HttpRequest& check = transport_.all[0];
  EXPECT_EQ(check.method, "GET");
  EXPECT_EQ(check.url, kVersionCheckUrl);
  EXPECT_EQ(check.headers,
            (std::vector<std::pair<std::string, std::string>>{{"apikey", "check-key"}}));
  EXPECT_EQ(check.timeout, std::chrono::milliseconds(60000));

  const HttpRequest& request = transport_.all[1];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.url,
            "http://platform.test/runtime/realms/realm-a/deployments"
            "?environment=prod&lumetra-ctl-email=user%2B1%40example.com&status=R");
  EXPECT_EQ(request.headers,
            (std::vector<std::pair<std::string, std::string>>{{"apikey", "api-key"},
                                                              {"Authorization", "jwt-token"},
                                                              {"Content-Type", "application/json"},
                                                              {"User-Agent", "lumetra-ctl"}}));
  EXPECT_EQ(request.body, "");
  EXPECT_EQ(request.timeout, std::chrono::milliseconds(300000));
  EXPECT_EQ(out_.str(), "");
}

// A login that is not stored yet (realm discovery): its own credentials, whatever the run's
// account (none here), no version check, no e-mail pair, and the answer whatever its status.
TEST_F(RequestLayerTest, ALoginOfItsOwnSkipsTheAccountTheVersionCheckAndTheEmail) {
  ctx_.account.reset();
  transport_.answers.push_back(HttpResponse{500, "not json"});
  const ApiRequest request{
      .method = "GET",
      .path = {"design", "realms"},
      .credentials = Credentials{.apikey = "login-key",
                                 .authorization = "login-jwt",
                                 .user_email = "someone@example.com",
                                 .url = "http://login.test",
                                 .realm = ""},
      .version_check = false,
      .email_pair = false,
      .accept_json = true,
  };
  Result<HttpResponse> answer = Exchange(ctx_, request);
  ASSERT_TRUE(answer) << answer.error().message();
  EXPECT_EQ(answer->status, 500);
  EXPECT_EQ(answer->body, "not json");
  ASSERT_EQ(transport_.all.size(), 1u) << "no version check";
  const HttpRequest& sent = transport_.all[0];
  EXPECT_EQ(sent.url, "http://login.test/design/realms");
  EXPECT_EQ(sent.headers,
            (std::vector<std::pair<std::string, std::string>>{{"apikey", "login-key"},
                                                              {"Authorization", "login-jwt"},
                                                              {"Accept", "application/json"},
                                                              {"Content-Type", "application/json"},
                                                              {"User-Agent", "lumetra-ctl"}}));
  EXPECT_EQ(sent.timeout, std::chrono::milliseconds(300000));
  EXPECT_EQ(out_.str(), "");
}

TEST_F(RequestLayerTest, PayloadIsTheBodyAndEmptyCredentialsAreStillSent) {
  ctx_.account = Credentials{};
  ctx_.account->url = "http://platform.test";
  transport_.answers.push_back(HttpResponse{201, ""});
  Result<std::string> body = Send(ctx_, {"PATCH", {"x"}, {}, R"({"a":"b"})"});
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, "");
  EXPECT_EQ(Request().method, "PATCH");
  EXPECT_EQ(Request().body, R"({"a":"b"})");
  EXPECT_EQ(Request().url, "http://platform.test/x?lumetra-ctl-email=");
  EXPECT_EQ(Request().headers[0], (std::pair<std::string, std::string>{"apikey", ""}));
  EXPECT_EQ(Request().headers[1], (std::pair<std::string, std::string>{"Authorization", ""}));
}

TEST_F(RequestLayerTest, DeprecatedVersionEndsTheRunWithStatusZeroBeforeTheRequest) {
  transport_.version_answer = HttpResponse{200, R"({"hasAnalysis": true, "other": 1})"};
  try {
    (void)Send(ctx_, {"DELETE", {"x"}});
    FAIL() << "the run went on";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.status, 0);
  }
  EXPECT_EQ(out_.str(),
            "This version is deprecated. Please, upgrade your version and try again.\n");
  EXPECT_EQ(transport_.all.size(), 1u);
}

TEST_F(RequestLayerTest, VersionCheckLetsRequestsThroughUnlessItSaysDeprecated) {
  const Result<HttpResponse> kNotDeprecated[] = {
      Error("unreachable", ErrorKind::kConnectionRefused),
      HttpResponse{201, R"({"hasAnalysis": true})"},
      HttpResponse{500, R"({"hasAnalysis": true})"},
      HttpResponse{200, R"({"hasAnalysis": "true"})"},
      HttpResponse{200, R"([{"hasAnalysis": true}])"},
      HttpResponse{200, "not json"},
      HttpResponse{200, "{}"},
      HttpResponse{200, R"({"hasAnalysis": false})"},
  };
  for (const Result<HttpResponse>& answer : kNotDeprecated) {
    transport_.version_answer = answer;
    EXPECT_FALSE(CheckVersion(ctx_));
  }
  transport_.version_answer = HttpResponse{200, R"({"HASANALYSIS": true})"};
  EXPECT_TRUE(CheckVersion(ctx_));

  transport_.version_answer = Error("unreachable", ErrorKind::kTimeout);
  transport_.answers.push_back(HttpResponse{200, "ok"});
  Result<std::string> body = Send(ctx_, {"GET", {"x"}});
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, "ok");
}

TEST_F(RequestLayerTest, TransportFailuresAndStatusesBecomeMessages) {
  transport_.answers.push_back(Error("GET \"x\": refused", ErrorKind::kConnectionRefused));
  transport_.answers.push_back(HttpResponse{401, ""});
  transport_.answers.push_back(Error("GET \"x\": SSL certificate problem"));
  const char* kMessages[] = {
      "Error connecting to server with message: Connection refused.",
      "Your credentials appear to be invalid, you are not authorized to run, please check your "
      "secret file.",
      "GET \"x\": SSL certificate problem",
  };
  for (const char* message : kMessages) {
    Result<std::string> body = Send(ctx_, {"GET", {"x"}});
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().message(), message);
  }
  EXPECT_EQ(out_.str(), "");
}

TEST_F(RequestLayerTest, UnparseableUrlIsNotSent) {
  ctx_.account->url = "platform.test";
  Result<std::string> body = Send(ctx_, {"GET", {"no-scheme"}});
  ASSERT_FALSE(body);
  EXPECT_NE(body.error().message().find("invalid URL"), std::string::npos);
  EXPECT_EQ(transport_.all.size(), 1u);  // only the version check
}

TEST_F(RequestLayerTest, NoAccountEndsTheRunWithStatusOneAndSendsNothing) {
  ctx_.account.reset();  // the start-up found no account
  try {
    (void)Send(ctx_, {"GET", {"x"}});
    FAIL() << "the run went on";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.status, 1);
  }
  EXPECT_EQ(out_.str(),
            "No configuration found, please configure the credentials with the command: "
            "lumetractl config set\n");
  EXPECT_TRUE(transport_.all.empty());
}

TEST_F(RequestLayerTest, FetchAndParseResponse) {
  transport_.answers.push_back(HttpResponse{200, R"({"NAME": "n", "extra": [1]})"});
  Result<Record> record = FetchAndParseResponse<Record>(ctx_, {"GET", {"r"}});
  ASSERT_TRUE(record) << record.error().message();
  EXPECT_EQ(record->name, "n");

  transport_.answers.push_back(HttpResponse{204, ""});
  Result<Record> empty = FetchAndParseResponse<Record>(ctx_, {"GET", {"r"}});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message().rfind("failed to parse response: ", 0), 0u);

  transport_.answers.push_back(
      HttpResponse{500, R"({"message": "Error deploying to controller"})"});
  Result<Record> failed = FetchAndParseResponse<Record>(ctx_, {"POST", {"r"}, {}, "{}"});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "request failed: Error deploying to controller");
  EXPECT_TRUE(failed.error().Is(ErrorKind::kDeployingToController));
  EXPECT_EQ(transport_.all.back().body, "{}");

  // A payload given with a method that takes none is not sent.
  transport_.answers.push_back(HttpResponse{200, "{}"});
  ASSERT_TRUE(FetchAndParseResponse<Record>(ctx_, {"GET", {"r"}, {}, "ignored"}));
  EXPECT_EQ(transport_.all.back().body, "");
}

}  // namespace
}  // namespace lumetra::platform
