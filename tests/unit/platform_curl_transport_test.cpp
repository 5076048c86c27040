// The libcurl transport against real servers on 127.0.0.1.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/curl_transport.h"
#include "support/fake_platform.h"
#include "support/loopback.h"

namespace lumetra::platform {
namespace {

using testsupport::FakePlatform;
using testsupport::FakeResponse;

// A listening socket on 127.0.0.1 that answers one connection per scripted answer, in order,
// closing each after its answer, and keeps the raw request heads, so header lines can be checked
// exactly as they were sent.
class RawServer {
 public:
  explicit RawServer(std::vector<std::string> answers) : answers_(std::move(answers)) {}
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(listener_.port()); }
  // The request heads received; complete once the transport's Send has returned.
  std::vector<std::string> heads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heads_;
  }

 private:
  bool Serve(int connection) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = read(connection, buffer, sizeof(buffer));
      if (got <= 0) break;
      head.append(buffer, static_cast<size_t>(got));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    heads_.push_back(head);
    if (heads_.size() > answers_.size()) return false;
    const std::string& answer = answers_[heads_.size() - 1];
    (void)!write(connection, answer.data(), answer.size());
    return heads_.size() < answers_.size();
  }

  std::vector<std::string> answers_;
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
  testsupport::LoopbackListener listener_{[this](int connection) { return Serve(connection); }};
};

// A URL on 127.0.0.1 where nothing listens.
std::string ClosedPortUrl() {
  return testsupport::ClosedLoopbackUrl() + "/p";
}

const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";

std::string RedirectTo(const std::string& location) {
  return "HTTP/1.1 302 Found\r\nLocation: " + location +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

HttpRequest Get(const std::string& url) {
  HttpRequest request;
  request.method = "GET";
  request.url = url;
  return request;
}

TEST(CurlTransportTest, SendsExactlyTheGivenHeadersEmptyValuesIncluded) {
  RawServer server({kOk});
  HttpRequest request = Get(server.origin() + "/p?a=%40");
  request.headers = {{"apikey", ""},
                     {"Authorization", "jwt token"},
                     {"Content-Type", "application/json"},
                     {"User-Agent", "lumetra-ctl"}};
  Result<HttpResponse> response = NewCurlTransport()->Send(request);
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "{}");
  ASSERT_EQ(server.heads().size(), 1u);
  EXPECT_EQ(server.heads()[0],
            "GET /p?a=%40 HTTP/1.1\r\n"
            "Host: " +
                server.origin().substr(7) +
                "\r\n"
                "apikey:\r\n"
                "Authorization: jwt token\r\n"
                "Content-Type: application/json\r\n"
                "User-Agent: lumetra-ctl\r\n\r\n");
}

TEST(CurlTransportTest, FollowsUpToTenRedirects) {
  for (int redirects : {1, 10}) {
    std::vector<std::string> answers;
    for (int i = 0; i < redirects; ++i) answers.push_back(RedirectTo("/hop" + std::to_string(i)));
    answers.push_back(kOk);
    RawServer server(answers);
    Result<HttpResponse> response = NewCurlTransport()->Send(Get(server.origin() + "/start"));
    ASSERT_TRUE(response) << redirects << ": " << response.error().message();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(server.heads().size(), static_cast<size_t>(redirects + 1));
    EXPECT_EQ(server.heads().back().rfind("GET /hop" + std::to_string(redirects - 1) + " ", 0), 0u);
  }
  std::vector<std::string> endless(11, RedirectTo("/again"));
  RawServer server(endless);
  Result<HttpResponse> response = NewCurlTransport()->Send(Get(server.origin() + "/start"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind(), ErrorKind::kPlain);
  EXPECT_EQ(server.heads().size(), 11u);
}

TEST(CurlTransportTest, RefusesLineBreaksAndNulsInHeadersWithoutSending) {
  FakePlatform platform;
  auto transport = NewCurlTransport();
  const std::string line_break =
      "cannot send the request: the value of the Authorization header holds a line break";
  const std::string nul =
      "cannot send the request: the value of the Authorization header holds a NUL character";
  const std::pair<std::string, std::string> cases[] = {
      {"a\r\nX-Injected: 1", line_break},
      {"a\nb", line_break},
      {"a\rb", line_break},
      {std::string("a\0b", 3), nul},
      {std::string("\0", 1), nul},
      {std::string("a\0\nb", 4), nul},
  };
  for (const auto& [value, message] : cases) {
    HttpRequest request = Get(platform.url() + "/p");
    request.headers = {{"Authorization", value}};
    Result<HttpResponse> response = transport->Send(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().message(), message);
  }
  EXPECT_TRUE(platform.requests().empty());
}

TEST(CurlTransportTest, MethodsAndBodies) {
  FakePlatform platform;
  auto transport = NewCurlTransport();
  struct Case {
    const char* method;
    const char* body;
    const char* content_length;  // "" when absent
  } cases[] = {
      {"POST", R"({"a":1})", "7"}, {"PUT", "", "0"}, {"PATCH", "x", "1"},
      {"DELETE", "", ""},          {"GET", "", ""},
  };
  for (const Case& c : cases) {
    platform.On(c.method, "/m", FakeResponse{204, ""});
    HttpRequest request = Get(platform.url() + "/m");
    request.method = c.method;
    request.body = c.body;
    Result<HttpResponse> response = transport->Send(request);
    ASSERT_TRUE(response) << c.method << ": " << response.error().message();
    EXPECT_EQ(response->status, 204);
    testsupport::RecordedRequest got = platform.requests().back();
    EXPECT_EQ(got.method, c.method);
    EXPECT_EQ(got.body, c.body) << c.method;
    EXPECT_EQ(got.Header("Content-Length"), c.content_length) << c.method;
    EXPECT_FALSE(got.HasHeader("Expect")) << c.method;
    EXPECT_FALSE(got.HasHeader("Accept")) << c.method;
  }
  EXPECT_EQ(platform.connections(), 1);
}

TEST(CurlTransportTest, OneConnectionPerHostForTheWholeRun) {
  FakePlatform first, second;
  auto transport = NewCurlTransport();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(transport->Send(Get(first.url() + "/a")));
    ASSERT_TRUE(transport->Send(Get(second.url() + "/b")));
  }
  EXPECT_EQ(first.connections(), 1);
  EXPECT_EQ(second.connections(), 1);
  EXPECT_EQ(first.requests().size(), 3u);
}

TEST(CurlTransportTest, TimeLimitRunsOut) {
  FakePlatform platform;
  platform.On("GET", "/slow",
              FakeResponse{200, "{}", "application/json", std::chrono::milliseconds(10000)});
  HttpRequest request = Get(platform.url() + "/slow");
  request.timeout = std::chrono::milliseconds(200);
  Result<HttpResponse> response = NewCurlTransport()->Send(request);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind(), ErrorKind::kTimeout);
}

// A listener on 127.0.0.1 that accepts one connection and counts every byte it receives on it
// until the client closes; it never answers.
class SilentListener {
 public:
  std::string url() const { return "http://127.0.0.1:" + std::to_string(listener_.port()) + "/p"; }
  // Complete once the client has closed its connection.
  int accepted() const { return accepted_; }
  long received() const { return received_; }

 private:
  std::atomic<int> accepted_{0};
  std::atomic<long> received_{0};
  testsupport::LoopbackListener listener_{
      [this](int connection) {
        ++accepted_;
        char buffer[4096];
        for (ssize_t got; (got = read(connection, buffer, sizeof(buffer))) > 0;) received_ += got;
        return false;
      },
      4};
};

// The gate's platform answers after `delay`; `during` runs just before it answers.
FakeResponse SlowGate(std::chrono::milliseconds delay, const std::function<void()>& during) {
  std::this_thread::sleep_for(delay);
  during();
  return FakeResponse{200, R"({"open": true})"};
}

TEST(CurlTransportGatedTest, RequestConnectsDuringTheGateAndIsSentOnlyAfterIt) {
  FakePlatform gate_host, request_host;
  std::atomic<bool> gate_answered{false}, connected_early{false}, sent_after_gate{true};
  gate_host.On("GET", "/gate", [&](const testsupport::RecordedRequest&) {
    return SlowGate(std::chrono::milliseconds(300), [&] {
      connected_early = request_host.connections() == 1;
      gate_answered = true;
    });
  });
  request_host.On("POST", "/r", [&](const testsupport::RecordedRequest&) {
    sent_after_gate = sent_after_gate && gate_answered;
    return FakeResponse{201, "made"};
  });
  auto transport = NewCurlTransport();
  HttpRequest post = Get(request_host.url() + "/r");
  post.method = "POST";
  post.body = "{}";
  for (int run = 0; run < 3; ++run) {
    gate_answered = false;
    int asked = 0;
    auto allows = [&](const Result<HttpResponse>& answer) {
      ++asked;
      EXPECT_TRUE(answer) << answer.error().message();
      return answer && answer->body == R"({"open": true})";
    };
    std::optional<Result<HttpResponse>> response =
        transport->SendGated(Get(gate_host.url() + "/gate"), allows, post);
    ASSERT_TRUE(response.has_value());
    ASSERT_TRUE(*response) << response->error().message();
    EXPECT_EQ((*response)->status, 201);
    EXPECT_EQ((*response)->body, "made");
    EXPECT_EQ(asked, 1);
  }
  EXPECT_TRUE(connected_early);
  EXPECT_TRUE(sent_after_gate);
  EXPECT_EQ(request_host.requests().size(), 3u);
  EXPECT_EQ(gate_host.connections(), 1);
  EXPECT_EQ(request_host.connections(), 1);
}

TEST(CurlTransportGatedTest, RefusedGateSendsNoByteOfTheRequest) {
  FakePlatform gate_host;
  SilentListener request_host;
  gate_host.On("GET", "/gate", [&](const testsupport::RecordedRequest&) {
    // The request's connection is open (accepted) before the gate answers.
    return SlowGate(std::chrono::milliseconds(200), [] {});
  });
  auto transport = NewCurlTransport();
  int asked = 0;
  std::optional<Result<HttpResponse>> response = transport->SendGated(
      Get(gate_host.url() + "/gate"),
      [&](const Result<HttpResponse>&) {
        ++asked;
        return false;
      },
      Get(request_host.url()));
  EXPECT_FALSE(response.has_value());
  EXPECT_EQ(asked, 1);
  transport.reset();  // closes every connection
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(request_host.accepted(), 1);
  EXPECT_EQ(request_host.received(), 0);
}

TEST(CurlTransportGatedTest, GateFailuresReachTheCallerAndTheRequestFailsOnItsOwn) {
  FakePlatform request_host;
  request_host.On("GET", "/r", FakeResponse{200, "ok"});
  auto transport = NewCurlTransport();
  // An unreachable gate: its failure is what `allows` decides on.
  HttpRequest gate = Get(ClosedPortUrl());
  std::optional<Result<HttpResponse>> response = transport->SendGated(
      gate,
      [](const Result<HttpResponse>& answer) {
        EXPECT_FALSE(answer);
        return !answer && answer.error().kind() == ErrorKind::kConnectionRefused;
      },
      Get(request_host.url() + "/r"));
  ASSERT_TRUE(response.has_value());
  ASSERT_TRUE(*response) << response->error().message();
  EXPECT_EQ((*response)->body, "ok");

  // An unreachable request: its own failure, once the gate has been heard.
  FakePlatform gate_host;
  gate_host.On("GET", "/gate", FakeResponse{200, "{}"});
  int asked = 0;
  response = transport->SendGated(
      Get(gate_host.url() + "/gate"),
      [&](const Result<HttpResponse>&) {
        ++asked;
        return true;
      },
      Get(ClosedPortUrl()));
  ASSERT_TRUE(response.has_value());
  ASSERT_FALSE(*response);
  EXPECT_EQ(response->error().kind(), ErrorKind::kConnectionRefused);
  EXPECT_EQ(asked, 1);
}

TEST(CurlTransportGatedTest, TimeLimitOfTheRequestCountsFromTheMomentItIsAllowed) {
  FakePlatform gate_host, request_host;
  gate_host.On("GET", "/gate",
               FakeResponse{200, "{}", "application/json", std::chrono::milliseconds(500)});
  request_host.On("GET", "/fast", FakeResponse{200, "fast"});
  request_host.On("GET", "/slow",
                  FakeResponse{200, "slow", "application/json", std::chrono::seconds(10)});
  auto transport = NewCurlTransport();
  auto allow = [](const Result<HttpResponse>&) { return true; };
  HttpRequest fast = Get(request_host.url() + "/fast");
  fast.timeout = std::chrono::milliseconds(300);  // shorter than the gate's answer takes
  std::optional<Result<HttpResponse>> response =
      transport->SendGated(Get(gate_host.url() + "/gate"), allow, fast);
  ASSERT_TRUE(response.has_value());
  ASSERT_TRUE(*response) << response->error().message();
  EXPECT_EQ((*response)->body, "fast");

  HttpRequest slow = Get(request_host.url() + "/slow");
  slow.timeout = std::chrono::milliseconds(300);
  auto started = std::chrono::steady_clock::now();
  response = transport->SendGated(Get(gate_host.url() + "/gate"), allow, slow);
  ASSERT_TRUE(response.has_value());
  ASSERT_FALSE(*response);
  EXPECT_EQ(response->error().kind(), ErrorKind::kTimeout);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(CurlTransportGatedTest, GateAndRequestOnOneHostShareOneConnection) {
  FakePlatform platform;
  platform.On("GET", "/gate", FakeResponse{200, "{}"});
  platform.On("GET", "/r", FakeResponse{200, "ok"});
  auto transport = NewCurlTransport();
  for (int run = 0; run < 3; ++run) {
    std::optional<Result<HttpResponse>> response = transport->SendGated(
        Get(platform.url() + "/gate"), [](const Result<HttpResponse>&) { return true; },
        Get(platform.url() + "/r"));
    ASSERT_TRUE(response.has_value() && *response);
  }
  EXPECT_EQ(platform.requests().size(), 6u);
  EXPECT_EQ(platform.connections(), 1);
}

TEST(CurlTransportTest, ResponseCarriesTheHeadersOfTheLastAnswer) {
  RawServer server({RedirectTo("/there"),
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Trace:  t-1 \r\n"
                    "Connection: close\r\n\r\n{}"});
  Result<HttpResponse> response = NewCurlTransport()->Send(Get(server.origin() + "/here"));
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->headers,
            (HttpResponse::Headers{
                {"Content-Length", "2"}, {"X-Trace", "t-1"}, {"Connection", "close"}}));
}

TEST(CurlTransportTest, RefusedConnection) {
  const std::string url = ClosedPortUrl();
  Result<HttpResponse> response = NewCurlTransport()->Send(Get(url));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind(), ErrorKind::kConnectionRefused);
  EXPECT_NE(response.error().message().find(url), std::string::npos);
}

TEST(CurlTransportTest, HttpsTrustsOnlyWhatSslCertFileNames) {
  auto platform = FakePlatform::Https();
  platform->On("GET", "/secure", FakeResponse{200, R"({"ok": true})"});
  const std::string url = platform->url() + "/secure";

  unsetenv("SSL_CERT_FILE");
  unsetenv("SSL_CERT_DIR");
  Result<HttpResponse> refused = NewCurlTransport()->Send(Get(url));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::kPlain);
  EXPECT_EQ(refused.error().message().rfind("GET \"" + url + "\": ", 0), 0u)
      << refused.error().message();

  setenv("SSL_CERT_FILE", platform->cert_file().c_str(), 1);
  Result<HttpResponse> accepted = NewCurlTransport()->Send(Get(url));
  unsetenv("SSL_CERT_FILE");
  ASSERT_TRUE(accepted) << accepted.error().message();
  EXPECT_EQ(accepted->body, R"({"ok": true})");
}

}  // namespace
}  // namespace lumetra::platform
