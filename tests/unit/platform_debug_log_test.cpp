#include <gtest/gtest.h>

#include <sstream>

#include "platform/debug_log.h"

namespace lumetra::platform {
namespace {

TEST(DebugLogRedactionTest, SecretNames) {
  for (const char* name : {"Authorization", "apikey", "X-Api-Key", "access_token", "clientSecret",
                           "PASSWORD", "jwt", "Proxy-Authorization", "keys"}) {
    EXPECT_TRUE(IsSecretName(name)) << name;
  }
  for (const char* name : {"Content-Type", "User-Agent", "email", "name", "lumetra-ctl-email"}) {
    EXPECT_FALSE(IsSecretName(name)) << name;
  }
}

TEST(DebugLogRedactionTest, JsonMembersNamedLikeSecrets) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"name":"a","token":"t-1"})", R"({"name":"a","token":"[redacted]"})"},
      {R"({"apiKey" : 12345, "n": 1})", R"({"apiKey" : "[redacted]", "n": 1})"},
      {R"([{"x": {"password": "p\"w", "keep": "password"}}])",
       R"([{"x": {"password": "[redacted]", "keep": "password"}}])"},
      {R"({"secrets": {"a": "b", "c": ["d}"]}, "after": true})",
       R"({"secrets": "[redacted]", "after": true})"},
      {R"({"jwt": null})", R"({"jwt": "[redacted]"})"},
      {"<html>token: abc</html>", "<html>token: abc</html>"},
      {R"({"token": "cut off)", R"({"token": "[redacted]")"},
      {"", ""},
  };
  for (const auto& [text, redacted] : cases) EXPECT_EQ(RedactJson(text), redacted) << text;
}

TEST(DebugLogRedactionTest, UrlUserInfoAndSecretQueryValues) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://user:pw@host:8443/p?a=1", "https://[redacted]@host:8443/p?a=1"},
      {"https://host/p?apikey=k&lumetra-ctl-email=u%40x#token=f",
       "https://host/p?apikey=[redacted]&lumetra-ctl-email=u%40x#token=f"},
      {"http://host/p/a@b", "http://host/p/a@b"},
      {"https://host", "https://host"},
  };
  for (const auto& [url, redacted] : cases) EXPECT_EQ(RedactUrl(url), redacted) << url;
}

// Answers every request with the next scripted result.
class ScriptedTransport : public HttpTransport {
 public:
  std::vector<Result<HttpResponse>> answers;
  Result<HttpResponse> Send(const HttpRequest&) override {
    Result<HttpResponse> next = answers.front();
    answers.erase(answers.begin());
    return next;
  }
};

HttpRequest Request(std::string method, std::string url, std::string body = "") {
  HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.headers = {{"apikey", "k-1"}, {"Authorization", "jwt-1"}, {"Accept", "text/plain"}};
  request.body = std::move(body);
  return request;
}

TEST(DebugLogTransportTest, OneBlockPerExchangeWithTheAnswerPassedOnUnchanged) {
  auto inner = std::make_unique<ScriptedTransport>();
  inner->answers.push_back(
      HttpResponse{200, "line 1\nline\x1b[2J 2", {{"Set-Token", "s-1"}, {"Location", "x"}}});
  inner->answers.push_back(Error("GET \"https://u:p@h/\": Couldn't connect"));
  std::ostringstream log;
  auto transport = WithDebugLog(std::move(inner), log);

  Result<HttpResponse> answer = transport->Send(Request("POST", "https://h/a", R"({"key":"v"})"));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "line 1\nline\x1b[2J 2");
  Result<HttpResponse> failure = transport->Send(Request("GET", "https://h/b"));
  ASSERT_FALSE(failure);

  std::string text = log.str();
  const std::size_t after = text.find(" ms\n");
  ASSERT_NE(after, std::string::npos) << text;
  const std::size_t before = text.rfind("after ", after);
  text.replace(before, after - before, "after N");
  const std::size_t second = text.find("failed after ");
  ASSERT_NE(second, std::string::npos) << text;
  text.replace(second, text.find(" ms:", second) - second, "failed after N");
  EXPECT_EQ(text,
            "--- POST https://h/a\n"
            "request headers:\n"
            "  apikey: [redacted]\n"
            "  Authorization: [redacted]\n"
            "  Accept: text/plain\n"
            "request body (11 bytes):\n"
            "  {\"key\":\"[redacted]\"}\n"
            "status 200 after N ms\n"
            "response headers:\n"
            "  Set-Token: [redacted]\n"
            "  Location: x\n"
            "response body (17 bytes):\n"
            "  line 1\n"
            "  line\\x1b[2J 2\n"
            "--- GET https://h/b\n"
            "request headers:\n"
            "  apikey: [redacted]\n"
            "  Authorization: [redacted]\n"
            "  Accept: text/plain\n"
            "request body: empty\n"
            "failed after N ms: GET \"https://[redacted]@h/\": Couldn't connect\n");
}

TEST(DebugLogTransportTest, BodiesAreCutAfterFourKibibytesAndRefusedRequestsShown) {
  auto inner = std::make_unique<ScriptedTransport>();
  inner->answers.push_back(HttpResponse{200, std::string(5000, 'a')});
  inner->answers.push_back(HttpResponse{200, R"({"hasAnalysis": true})"});
  std::ostringstream log;
  auto transport = WithDebugLog(std::move(inner), log);

  ASSERT_TRUE(transport->Send(Request("GET", "https://h/big")));
  EXPECT_NE(log.str().find("response body (5000 bytes, the first 4096 shown):\n  " +
                           std::string(4096, 'a') + "\n"),
            std::string::npos);

  std::optional<Result<HttpResponse>> gated = transport->SendGated(
      Request("GET", "https://api/check"), [](const Result<HttpResponse>&) { return false; },
      Request("DELETE", "https://h/thing"));
  EXPECT_FALSE(gated.has_value());
  const std::string text = log.str();
  const std::size_t check = text.find("--- GET https://api/check\n");
  const std::size_t refused = text.find("--- DELETE https://h/thing\n");
  ASSERT_NE(check, std::string::npos) << text;
  ASSERT_NE(refused, std::string::npos) << text;
  EXPECT_LT(check, refused);
  EXPECT_TRUE(text.ends_with("request body: empty\nnot sent: the answer above stopped it\n"))
      << text;
}

}  // namespace
}  // namespace lumetra::platform
