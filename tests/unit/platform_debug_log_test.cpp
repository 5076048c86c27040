#include <gtest/gtest.h>

#include <sstream>

#include "platform/debug_log.h"

namespace lumetra::platform {
namespace {

TEST(DebugLogRedactionTest, SecretNames) {
  for (const char* name : {"Authorization", "apikey", "X-Api-Key", "access_token", "clientSecret",
                           "PASSWORD", "jwt", "Proxy-Authorization", "keys", "Set-Cookie", "Cookie",
                           "JSESSIONID", "passwd", "passphrase", "credentials", "x-session-id"}) {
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
      // Names are compared as they read, escapes decoded.
      {R"({"api\u006bey": "k-1", "n\u0061me": "a"})",
       R"({"api\u006bey": "[redacted]", "n\u0061me": "a"})"},
      {R"({"PASS\u0057ORD" : "p"})", R"({"PASS\u0057ORD" : "[redacted]"})"},
      {R"({"a\"key": 1})", R"({"a\"key": "[redacted]"})"},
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
      // Every character of the user information, quotes and spaces included.
      {"https://user:se'cret@host/p", "https://[redacted]@host/p"},
      {"https://user:se\"cret@host/p", "https://[redacted]@host/p"},
      {"https://us er:a b@host", "https://[redacted]@host"},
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

HttpRequest WithHeaders(HttpRequest request, HttpResponse::Headers headers) {
  request.headers = std::move(headers);
  return request;
}

// What the run sends as a secret (keys, tokens, cookies, a password of a body, the user
// information of the endpoint) stays hidden wherever it comes back: an error body that echoes the
// request, a value under a harmless name, a header, a URL.
TEST(DebugLogTransportTest, SecretsSentStayHiddenWhereverTheyComeBack) {
  struct Case {
    const char* what;
    HttpRequest request;
    HttpResponse answer;
    std::vector<std::string> hidden;  // nowhere in the log
    std::vector<std::string> shown;   // lines of the log
    std::optional<HttpRequest> gate = std::nullopt;
  };
  const HttpResponse::Headers keys = {{"apikey", "k3y-Sent-1"},
                                      {"Authorization", "Bearer t0ken-Sent-1"}};
  const Case cases[] = {
      {"headers echoed in a text body",
       WithHeaders(Request("GET", "https://h/a"), keys),
       {401, "rejected: apikey k3y-Sent-1, authorization Bearer t0ken-Sent-1"},
       {"k3y-Sent-1", "t0ken-Sent-1"},
       {"  rejected: apikey [redacted], authorization [redacted]"}},
      {"headers echoed as pairs of a JSON body",
       WithHeaders(Request("GET", "https://h/a"), keys),
       {400, R"({"echo": [{"name": "apikey", "value": "k3y-Sent-1"}, {"value": "t0ken-Sent-1"}]})"},
       {"k3y-Sent-1", "t0ken-Sent-1"},
       {R"(  {"echo": [{"name": "apikey", "value": "[redacted]"}, {"value": "[redacted]"}]})"}},
      {"a password of the body echoed under another name",
       Request("POST", "https://h/a", R"({"username":"svc","password":"pw-Chosen-1"})"),
       {400, R"({"message": "password pw-Chosen-1 is too weak"})"},
       {"pw-Chosen-1"},
       {R"(  {"username":"svc","password":"[redacted]"})",
        R"(  {"message": "password [redacted] is too weak"})"}},
      {"an escaped password echoed decoded and escaped",
       Request("POST", "https://h/a", R"({"passwd":"pw\"Quoted\u0031"})"),
       {400, R"(pw"Quoted1 or "pw\"Quoted1")"},
       {"Quoted"},
       {R"(  [redacted] or "[redacted]")"}},
      {"member names written with escapes",
       Request("POST", "https://h/a", R"({"user":"svc","pass\u0077ord":"pw-Escaped-1"})"),
       {201, R"({"api\u006bey": "k3y-Issued-1", "\u0073ession": {"id": "s-1"}})"},
       {"pw-Escaped-1", "k3y-Issued-1", "s-1"},
       {R"(  {"api\u006bey": "[redacted]", "\u0073ession": "[redacted]"})"}},
      {"cookies both ways",
       WithHeaders(Request("GET", "https://h/a"), {{"Cookie", "sid=c00kie-Sent-1"}}),
       {200, "sid=c00kie-Sent-1", {{"Set-Cookie", "sid=c00kie-New-1; HttpOnly"}}},
       {"c00kie-Sent-1", "c00kie-New-1"},
       {"  Cookie: [redacted]", "  Set-Cookie: [redacted]"}},
      {"a quote in the password of the endpoint",
       Request("GET", "https://user:se'cret@h/a"),
       {404, "no route for https://user:se'cret@h/a"},
       {"se'cret"},
       {"--- GET https://[redacted]@h/a"}},
      {"a double quote in the password of the endpoint",
       Request("GET", "https://user:se\"cret@h/a"),
       {404, R"({"url": "https://user:se\"cret@h/a", "at": "x@y"})"},
       {"se\"cret", R"(se\"cret)"},
       {"--- GET https://[redacted]@h/a", R"(  {"url": "https://[redacted]@h/a", "at": "x@y"})"}},
      {"a secret query value echoed",
       Request("GET", "https://h/a?access_token=t0ken-Query-1&n=1"),
       {401, "t0ken-Query-1 expired"},
       {"t0ken-Query-1"},
       {"--- GET https://h/a?access_token=[redacted]&n=1", "  [redacted] expired"}},
      {"a secret across the cut of a long body",
       WithHeaders(Request("GET", "https://h/a"), keys),
       {500, std::string(4090, 'a') + "t0ken-Sent-1"},
       {"t0ken"},
       {}},
      {"the key of the version check echoed by the gated answer",
       WithHeaders(Request("GET", "https://h/a"), {}),
       {400, "seen: vck-Key-Value-1"},
       {"vck-Key-Value-1"},
       {"  seen: [redacted]"},
       WithHeaders(Request("GET", "https://api/check"), {{"apikey", "vck-Key-Value-1"}})},
      // Hiding every short value would hide half the log.
      {"values shorter than four characters stay",
       WithHeaders(Request("GET", "https://h/a"), {{"apikey", "abc"}}),
       {200, "abc abcd"},
       {},
       {"  apikey: [redacted]", "  abc abcd"}},
  };
  for (const Case& c : cases) {
    auto inner = std::make_unique<ScriptedTransport>();
    if (c.gate) inner->answers.push_back(HttpResponse{200, "{}"});
    inner->answers.push_back(c.answer);
    std::ostringstream log;
    auto transport = WithDebugLog(std::move(inner), log);
    if (c.gate) {
      ASSERT_TRUE(transport->SendGated(
          *c.gate, [](const Result<HttpResponse>&) { return true; }, c.request));
    } else {
      ASSERT_TRUE(transport->Send(c.request));
    }
    const std::string text = "\n" + log.str();
    for (const std::string& secret : c.hidden) {
      EXPECT_EQ(text.find(secret), std::string::npos) << c.what << ": " << secret << text;
    }
    for (const std::string& line : c.shown) {
      EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << c.what << ": " << line << text;
    }
  }
}

}  // namespace
}  // namespace lumetra::platform
