// The WinHTTP transport against servers on 127.0.0.1 (Winsock, in this file: the test support's
// servers are built on Linux only).
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/winhttp_transport.h"

namespace lumetra::platform {
namespace {

// A listener on 127.0.0.1 that answers each request with the next scripted answer, keeps the
// connection open unless the answer says "Connection: close", and records every request (head
// and body) as it came. An empty answer is never sent: the connection is held, silent, until the
// client closes it.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<std::string> answers) : answers_(std::move(answers)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int length = sizeof(address);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 16);
    thread_ = std::thread([this] { Accept(); });
  }
  ~ScriptedServer() {
    stopping_ = true;  // every thread looks at it at least every 20 ms
    thread_.join();
    for (std::thread& connection : connections_) connection.join();
    closesocket(listener_);
    WSACleanup();
  }

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Complete once the transport's Send has returned.
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  int connections() const { return accepted_; }

 private:
  // Waits until `socket` can be read (or written); false once the server stops.
  bool Ready(SOCKET socket, bool to_write) const {
    while (!stopping_) {
      fd_set set;
      FD_ZERO(&set);
      FD_SET(socket, &set);
      timeval wait{0, 20'000};
      if (select(0, to_write ? nullptr : &set, to_write ? &set : nullptr, nullptr, &wait) != 0) {
        return true;
      }
    }
    return false;
  }
  bool Readable(SOCKET socket) const { return Ready(socket, false); }

  // The next bytes of the connection; nothing once the client has closed it or the server stops.
  std::optional<std::string> Receive(SOCKET connection) const {
    char buffer[16384];
    for (;;) {
      if (!Readable(connection)) return std::nullopt;
      int got = recv(connection, buffer, sizeof(buffer), 0);
      if (got < 0 && WSAGetLastError() == WSAEWOULDBLOCK) continue;
      if (got <= 0) return std::nullopt;
      return std::string(buffer, static_cast<std::size_t>(got));
    }
  }

  // Sends all of `bytes`; false once the client has gone or the server stops. A client that
  // stops reading (an answer over its size limit) and keeps the connection open must not hold
  // the server past its end, so the connection never blocks.
  bool SendAll(SOCKET connection, const std::string& bytes) const {
    for (std::size_t sent = 0; sent < bytes.size();) {
      int wrote = send(connection, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
      if (wrote < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
        if (!Ready(connection, true)) return false;
        continue;
      }
      if (wrote <= 0) return false;
      sent += static_cast<std::size_t>(wrote);
    }
    return true;
  }

  void Accept() {
    while (Readable(listener_)) {
      SOCKET connection = accept(listener_, nullptr, nullptr);
      if (connection == INVALID_SOCKET) return;
      ++accepted_;
      u_long non_blocking = 1;
      ioctlsocket(connection, FIONBIO, &non_blocking);
      connections_.emplace_back([this, connection] {
        Serve(connection);
        closesocket(connection);
      });
    }
  }

  void Serve(SOCKET connection) {
    std::string received;
    for (;;) {
      std::size_t head_end;
      while ((head_end = received.find("\r\n\r\n")) == std::string::npos) {
        std::optional<std::string> more = Receive(connection);
        if (!more) return;
        received += *more;
      }
      std::size_t body_length = 0;
      const std::string head = received.substr(0, head_end + 4);
      if (std::size_t at = head.find("\r\nContent-Length: "); at != std::string::npos) {
        body_length = std::stoul(head.substr(at + 18));
      }
      while (received.size() < head.size() + body_length) {
        std::optional<std::string> more = Receive(connection);
        if (!more) return;
        received += *more;
      }
      std::string answer;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(received.substr(0, head.size() + body_length));
        if (requests_.size() <= answers_.size()) answer = answers_[requests_.size() - 1];
      }
      received.erase(0, head.size() + body_length);
      if (answer.empty()) {  // silent until the client goes
        while (Receive(connection)) {
        }
        return;
      }
      if (!SendAll(connection, answer)) return;
      if (answer.find("\r\nConnection: close\r\n") != std::string::npos) return;
    }
  }

  std::vector<std::string> answers_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
  std::vector<std::thread> connections_;
};

std::string Answer(int status, const std::string& body, const std::string& headers = "") {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string RedirectTo(const std::string& location, int status = 302) {
  return Answer(status, "", "Location: " + location + "\r\n");
}

// A URL on 127.0.0.1 where nothing listens.
std::string ClosedPortUrl() {
  std::string origin = ScriptedServer({}).origin();  // the port is free again once it is gone
  return origin + "/p";
}

HttpRequest Get(const std::string& url) {
  HttpRequest request;
  request.method = "GET";
  request.url = url;
  return request;
}

// The request line and header lines of a recorded request, the Host line left out.
std::vector<std::string> HeadLines(const std::string& request) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = request.find("\r\n", start)) != std::string::npos && end > start;
       start = end + 2) {
    std::string line = request.substr(start, end - start);
    if (line.rfind("Host:", 0) != 0) lines.push_back(line);
  }
  return lines;
}

TEST(WinHttpTransportTest, SendsTheGivenHeadersInOrderAndThePathAsItIs) {
  ScriptedServer server({Answer(200, "{}")});
  HttpRequest request = Get(server.origin() + "/a/../b/%2E%2E/c?x=%40&y=%2F");
  request.headers = {{"apikey", "key-1"},
                     {"Authorization", "jwt token"},
                     {"Content-Type", "application/json"},
                     {"User-Agent", "lumetra-ctl"}};
  Result<HttpResponse> response = NewWinHttpTransport()->Send(request);
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "{}");
  ASSERT_EQ(server.requests().size(), 1u);
  std::vector<std::string> lines = HeadLines(server.requests()[0]);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "GET /a/../b/%2E%2E/c?x=%40&y=%2F HTTP/1.1");
  // WinHTTP may add a Connection line of its own; nothing else.
  std::erase_if(lines, [](const std::string& line) { return line.rfind("Connection:", 0) == 0; });
  EXPECT_EQ(lines,
            (std::vector<std::string>{"GET /a/../b/%2E%2E/c?x=%40&y=%2F HTTP/1.1", "apikey: key-1",
                                      "Authorization: jwt token", "Content-Type: application/json",
                                      "User-Agent: lumetra-ctl"}));
}

TEST(WinHttpTransportTest, MethodsAndBodies) {
  struct Case {
    const char* method;
    const char* body;
    const char* content_length;  // "" when absent
  } cases[] = {
      {"POST", R"({"a":1})", "7"}, {"PUT", "", "0"},   {"PATCH", "x", "1"},
      {"PATCH", "", "0"},          {"DELETE", "", ""}, {"GET", "", ""},
  };
  std::vector<std::string> answers(std::size(cases), Answer(204, ""));
  ScriptedServer server(answers);
  auto transport = NewWinHttpTransport();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.body);
    HttpRequest request = Get(server.origin() + "/m");
    request.method = c.method;
    request.body = c.body;
    Result<HttpResponse> response = transport->Send(request);
    ASSERT_TRUE(response) << response.error().message();
    EXPECT_EQ(response->status, 204);
    const std::string got = server.requests().back();
    EXPECT_EQ(got.rfind(std::string(c.method) + " /m HTTP/1.1\r\n", 0), 0u) << got;
    const std::string length_line = std::string("\r\nContent-Length: ") + c.content_length + "\r\n";
    if (*c.content_length != '\0') {
      EXPECT_NE(got.find(length_line), std::string::npos) << got;
    } else {
      EXPECT_EQ(got.find("Content-Length"), std::string::npos) << got;
    }
    EXPECT_EQ(got.substr(got.find("\r\n\r\n") + 4), c.body);
  }
  EXPECT_EQ(server.connections(), 1);
}

TEST(WinHttpTransportTest, OneConnectionPerHostForTheWholeRun) {
  ScriptedServer first(std::vector<std::string>(3, Answer(200, "a"))),
      second(std::vector<std::string>(3, Answer(200, "b")));
  auto transport = NewWinHttpTransport();
  for (int i = 0; i < 3; ++i) {
    Result<HttpResponse> a = transport->Send(Get(first.origin() + "/a"));
    ASSERT_TRUE(a) << a.error().message();
    EXPECT_EQ(a->body, "a");
    Result<HttpResponse> b = transport->Send(Get(second.origin() + "/b"));
    ASSERT_TRUE(b) << b.error().message();
    EXPECT_EQ(b->body, "b");
  }
  EXPECT_EQ(first.connections(), 1);
  EXPECT_EQ(second.connections(), 1);
}

TEST(WinHttpTransportTest, FollowsUpToTenRedirectsWithinTheOrigin) {
  for (int redirects : {1, 10}) {
    std::vector<std::string> answers;
    for (int i = 0; i < redirects; ++i) answers.push_back(RedirectTo("/hop" + std::to_string(i)));
    answers.push_back(Answer(200, "{}", "X-Trace:  t-1 \r\n"));
    ScriptedServer server(answers);
    Result<HttpResponse> response = NewWinHttpTransport()->Send(Get(server.origin() + "/start"));
    ASSERT_TRUE(response) << redirects << ": " << response.error().message();
    EXPECT_EQ(response->status, 200);
    // The headers of the last answer, in order.
    EXPECT_EQ(response->headers,
              (HttpResponse::Headers{{"X-Trace", "t-1"}, {"Content-Length", "2"}}));
    EXPECT_EQ(server.requests().size(), static_cast<size_t>(redirects + 1));
    EXPECT_EQ(server.requests().back().rfind("GET /hop" + std::to_string(redirects - 1) + " ", 0),
              0u);
  }
  ScriptedServer server(std::vector<std::string>(11, RedirectTo("/again")));
  const std::string url = server.origin() + "/start";
  Result<HttpResponse> response = NewWinHttpTransport()->Send(Get(url));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(), "GET \"" + url +
                                            "\": Number of redirects hit maximum amount "
                                            "(Maximum (10) redirects followed)");
  EXPECT_EQ(server.requests().size(), 11u);
}

TEST(WinHttpTransportTest, RedirectWithinTheOriginKeepsTheMethodRules) {
  struct Case {
    const char* method;
    int status;
    const char* next_method;
    bool next_has_body;
  } cases[] = {
      {"POST", 301, "GET", false}, {"POST", 303, "GET", false},    {"POST", 307, "POST", true},
      {"PUT", 308, "PUT", true},   {"PATCH", 302, "PATCH", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
    ScriptedServer server({RedirectTo("/to", c.status), Answer(200, "{}")});
    HttpRequest request = Get(server.origin() + "/from");
    request.method = c.method;
    request.body = "{}";
    request.headers = {{"apikey", "key-1"}};
    Result<HttpResponse> response = NewWinHttpTransport()->Send(request);
    ASSERT_TRUE(response) << response.error().message();
    ASSERT_EQ(server.requests().size(), 2u);
    const std::string next = server.requests()[1];
    EXPECT_EQ(next.rfind(std::string(c.next_method) + " /to HTTP/1.1\r\n", 0), 0u) << next;
    EXPECT_EQ(next.find("\r\nContent-Length: 2\r\n") != std::string::npos, c.next_has_body) << next;
    EXPECT_EQ(next.ends_with("{}"), c.next_has_body) << next;
    EXPECT_NE(next.find("\r\napikey: key-1\r\n"), std::string::npos) << next;
  }
}

TEST(WinHttpTransportTest, RedirectLeavingTheOriginIsRefusedBeforeAnythingIsSent) {
  ScriptedServer other({Answer(200, "stolen")});
  const std::string other_port = other.origin().substr(other.origin().rfind(':'));
  const std::pair<std::string, std::string> cases[] = {
      {other.origin() + "/x", other.origin() + "/x"},
      {"https://127.0.0.1" + other_port + "/x", "https://127.0.0.1" + other_port + "/x"},
      {other.origin() + "/a\x1b[31mb", other.origin() + "/a\\x1b[31mb"},
      {"//localhost" + other_port + "/x", "http://localhost" + other_port + "/x"},
  };
  for (const auto& [location, shown] : cases) {
    SCOPED_TRACE(location);
    ScriptedServer server({RedirectTo(location, 307)});
    HttpRequest request = Get(server.origin() + "/from");
    request.method = "POST";
    request.body = R"({"password":"SECRET"})";
    request.headers = {{"Authorization", "jwt-1"}};
    Result<HttpResponse> response = NewWinHttpTransport()->Send(request);
    ASSERT_FALSE(response) << response->status;
    EXPECT_EQ(response.error().message(),
              "refusing to follow a redirect to " + shown + ": it leaves " + server.origin());
  }
  EXPECT_EQ(other.connections(), 0);
}

TEST(WinHttpTransportTest, AnswerLargerThanTheLimitStopsTheRequest) {
  constexpr std::size_t kLimit = 64 * 1024;
  auto chunked = [](std::size_t size) {
    std::string answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t left = size; left > 0;) {
      const std::size_t piece = std::min<std::size_t>(left, 4096);
      char length[16];
      std::snprintf(length, sizeof(length), "%zx\r\n", piece);
      answer += length + std::string(piece, 'x') + "\r\n";
      left -= piece;
    }
    return answer + "0\r\n\r\n";
  };
  struct Case {
    std::string answer;
    std::size_t accepted_size;  // 0 when refused
  } cases[] = {
      {Answer(200, std::string(16 * kLimit, 'x')), 0}, {chunked(16 * kLimit), 0},
      {Answer(200, std::string(kLimit + 1, 'x')), 0},  {chunked(kLimit + 1), 0},
      {Answer(200, std::string(kLimit, 'x')), kLimit}, {chunked(kLimit), kLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.substr(0, 40));
    ScriptedServer server({c.answer});
    Result<HttpResponse> response =
        NewWinHttpTransport({.max_answer_bytes = kLimit})->Send(Get(server.origin() + "/big"));
    if (c.accepted_size != 0) {
      ASSERT_TRUE(response) << response.error().message();
      EXPECT_EQ(response->body.size(), c.accepted_size);
    } else {
      ASSERT_FALSE(response) << response->body.size();
      EXPECT_EQ(response.error().message(), "the platform's answer is larger than 64 KiB");
    }
  }
}

TEST(WinHttpTransportTest, RefusedConnection) {
  const std::string url = ClosedPortUrl();
  Result<HttpResponse> response = NewWinHttpTransport()->Send(Get(url));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind(), ErrorKind::kConnectionRefused);
  EXPECT_EQ(response.error().message().rfind("GET \"" + url + "\": ", 0), 0u)
      << response.error().message();
}

TEST(WinHttpTransportTest, TimeLimitRunsOut) {
  for (const std::string& answer :
       {std::string(),                                                       // no answer at all
        std::string("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc")}) {  // a body cut short
    ScriptedServer server({answer});
    HttpRequest request = Get(server.origin() + "/slow");
    request.timeout = std::chrono::milliseconds(300);
    Result<HttpResponse> response = NewWinHttpTransport()->Send(request);
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind(), ErrorKind::kTimeout) << response.error().message();
  }
}

TEST(WinHttpTransportTest, UnsafeHeadersAndUnknownSchemesAreRefusedWithoutSending) {
  ScriptedServer server({Answer(200, "")});
  auto transport = NewWinHttpTransport();
  HttpRequest request = Get(server.origin() + "/p");
  request.headers = {{"Authorization", "a\r\nX-Injected: 1"}};
  Result<HttpResponse> response = transport->Send(request);
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(),
            "cannot send the request: the value of the Authorization header holds a line break");
  response = transport->Send(Get("ftp://u:secret@127.0.0.1/p"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().message(), "GET \"ftp://u:xxxxx@127.0.0.1/p\": Unsupported protocol");
  EXPECT_EQ(server.connections(), 0);
}

}  // namespace
}  // namespace lumetra::platform
