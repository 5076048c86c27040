// The libcurl transport against real servers on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "platform/curl_transport.h"
#include "support/fake_platform.h"

namespace lumetra::platform {
namespace {

using testsupport::FakePlatform;
using testsupport::FakeResponse;

// A listening socket on 127.0.0.1 that answers one connection per scripted answer, in order,
// closing each after its answer, and keeps the raw request heads, so header lines can be checked
// exactly as they were sent.
class RawServer {
 public:
  explicit RawServer(std::vector<std::string> answers) : answers_(std::move(answers)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 16);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawServer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The request heads received; complete once the transport's Send has returned.
  std::vector<std::string> heads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heads_;
  }

 private:
  void Serve() {
    for (const std::string& answer : answers_) {
      int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t got = read(connection, buffer, sizeof(buffer));
        if (got <= 0) break;
        head.append(buffer, static_cast<size_t>(got));
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        heads_.push_back(head);
      }
      (void)!write(connection, answer.data(), answer.size());
      close(connection);
    }
  }

  std::vector<std::string> answers_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
};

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

TEST(CurlTransportTest, RefusedConnection) {
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);  // nothing listens on this port now
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/p";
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
