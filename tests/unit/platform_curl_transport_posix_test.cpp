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
  // The number of answers also sets how many connections are served, so a test must script one for
  // each hop it expects.
  explicit RawServer(std::vector<std::string> answers) : answers_(std::move(answers)) {}
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(listener_.port()); }
  // The request heads received; complete once the transport's Send has returned.
  std::vector<std::string> heads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return heads_;
  }

 private:
  // Handles one connection and returns true while scripted answers remain, which keeps the
  // listener accepting.
  bool Serve(int connection) {
    std::string head;
    char buffer[4096];
    // A head may arrive in several pieces, so reading goes on until the blank line that ends it. A
    // closed or failed connection ends the loop too, and whatever came so far is recorded.
    while (head.find("\r\n\r\n") == std::string::npos) {
      ssize_t got = read(connection, buffer, sizeof(buffer));
      if (got <= 0) break;
      head.append(buffer, static_cast<size_t>(got));
    }
    // The head is stored before the answer is written, so a client that has its answer can count
    // on heads() holding the request.
    std::lock_guard<std::mutex> lock(mutex_);
    heads_.push_back(head);
    // Keeps the index below in range: a connection without a scripted answer is recorded but gets
    // no reply.
    if (heads_.size() > answers_.size()) return false;
    const std::string& answer = answers_[heads_.size() - 1];
    (void)!write(connection, answer.data(), answer.size());
    return heads_.size() < answers_.size();
  }

  std::vector<std::string> answers_;
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
  // Declared last so that the answers, the mutex and the heads exist before a connection can reach
  // Serve, and outlive the listener on destruction.
  testsupport::LoopbackListener listener_{[this](int connection) { return Serve(connection); }};
};

// A URL on 127.0.0.1 where nothing listens.
std::string ClosedPortUrl() {
  return testsupport::ClosedLoopbackUrl() + "/p";
}

// The length of 2 is that of the body `{}`. "Connection: close" tells the client not to reuse a
// connection on which only one request is answered.
const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";

// The location may be a bare path such as "/hop0", which stays within the server's origin. Closing
// the connection makes the next hop arrive on a new one, and so take the next scripted answer.
std::string RedirectTo(const std::string& location, int status = 302) {
  return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

HttpRequest Get(const std::string& url) {
  HttpRequest request;
  request.method = "GET";
  request.url = url;
  return request;
}

// The whole head is compared, so any header that curl adds by itself, such as Accept, would fail
// the test.
TEST(CurlTransportTest, SendsExactlyTheGivenHeadersEmptyValuesIncluded) {
  RawServer server({kOk});
  HttpRequest request = Get(server.origin() + "/p?a=%40");
  // The empty apikey is the delicate one: in curl's own header lists "apikey:" with nothing after
  // it means leave the header out, yet it has to be sent.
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
    // For ten redirects the locations run from /hop0 to /hop9, so the eleventh request, the last,
    // asks for /hop9.
    for (int i = 0; i < redirects; ++i) answers.push_back(RedirectTo("/hop" + std::to_string(i)));
    answers.push_back(kOk);
    RawServer server(answers);
    Result<HttpResponse> response = NewCurlTransport()->Send(Get(server.origin() + "/start"));
    ASSERT_TRUE(response) << redirects << ": " << response.error().message();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(server.heads().size(), static_cast<size_t>(redirects + 1));
    // rfind from position 0 tests for a prefix only. The space after the number ends the path, so
    // a longer path cannot match.
    EXPECT_EQ(server.heads().back().rfind("GET /hop" + std::to_string(redirects - 1) + " ", 0), 0u);
  }
  // Each of the eleven answers is a redirect. The first request and ten followed hops use them all
  // up, and the eleventh redirect is the one refused, so 11 heads arrive and the request fails.
  std::vector<std::string> endless(11, RedirectTo("/again"));
  RawServer server(endless);
  Result<HttpResponse> response = NewCurlTransport()->Send(Get(server.origin() + "/start"));
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind(), ErrorKind::kPlain);
  EXPECT_EQ(server.heads().size(), 11u);
}

// What each request becomes on the next hop of a redirect within its origin, as curl does by
// default: on 301, 302 and 303 the body is dropped and a POST turns into a GET (other methods
// keep their name); on 307 and 308 the request goes again as it was.
TEST(CurlTransportRedirectTest, RedirectWithinTheOriginKeepsCurlsMethodRules) {
  struct Case {
    const char* method;
    int status;
    const char* next_method;
    bool next_has_body;
  } cases[] = {
      {"POST", 301, "GET", false}, {"POST", 302, "GET", false},    {"POST", 303, "GET", false},
      {"POST", 307, "POST", true}, {"POST", 308, "POST", true},    {"PUT", 302, "PUT", false},
      {"PUT", 307, "PUT", true},   {"PATCH", 303, "PATCH", false}, {"DELETE", 301, "DELETE", false},
      {"GET", 303, "GET", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
    RawServer server({RedirectTo("/to", c.status), kOk});
    HttpRequest request = Get(server.origin() + "/from");
    request.method = c.method;
    // The method is a plain C string, so it is compared through std::string; == on the pointers
    // would compare addresses.
    request.body = c.method == std::string("GET") || c.method == std::string("DELETE") ? "" : "{}";
    request.headers = {{"apikey", "key-1"}};
    Result<HttpResponse> response = NewCurlTransport()->Send(request);
    ASSERT_TRUE(response) << response.error().message();
    EXPECT_EQ(response->status, 200);
    ASSERT_EQ(server.heads().size(), 2u);
    const std::string next = server.heads()[1];
    EXPECT_EQ(next.rfind(std::string(c.next_method) + " /to HTTP/1.1\r\n", 0), 0u) << next;
    // RawServer keeps the head only, so this header stands in for the body: 2 is the length of
    // `{}`. It must be gone when the body is dropped, as in a POST that turns into a GET.
    EXPECT_EQ(next.find("\r\nContent-Length: 2\r\n") != std::string::npos, c.next_has_body) << next;
    // The key goes along on every hop here because the redirect stays within the origin.
    EXPECT_NE(next.find("\r\napikey: key-1\r\n"), std::string::npos) << next;
  }
}

// A redirect to another port, another scheme or a place that cannot be read stops the request:
// nothing of it (headers, body) reaches the other end.
TEST(CurlTransportRedirectTest, RedirectLeavingTheOriginIsRefusedBeforeAnythingIsSent) {
  FakePlatform platform, other;
  std::unique_ptr<FakePlatform> secure = FakePlatform::Https();
  // Both port strings keep their leading colon. They allow a location that differs from its origin
  // in the scheme alone, with the same address and port.
  const std::string plain_port = platform.url().substr(platform.url().rfind(':'));
  const std::string secure_port = secure->url().substr(secure->url().rfind(':'));
  // `shown` differs from `location` in one case: the escape byte in the Location header must
  // appear in the message as the four characters \x1b, so that it does not reach a terminal raw.
  struct Case {
    FakePlatform* from;
    const char* method;
    int status;
    std::string location;
    std::string shown;  // the location as the message shows it
  } cases[] = {
      {&platform, "GET", 302, other.url() + "/x", other.url() + "/x"},
      {&platform, "POST", 307, other.url() + "/x?a=1", other.url() + "/x?a=1"},
      {&platform, "PUT", 308, other.url() + "/x", other.url() + "/x"},
      {&platform, "GET", 301, "https://127.0.0.1" + plain_port + "/x",
       "https://127.0.0.1" + plain_port + "/x"},
      {secure.get(), "GET", 302, "http://127.0.0.1" + secure_port + "/x",
       "http://127.0.0.1" + secure_port + "/x"},
      {secure.get(), "POST", 307, other.url() + "/x", other.url() + "/x"},
      {&platform, "GET", 302, other.url() + "/a\x1b[31mb", other.url() + "/a\\x1b[31mb"},
      {&platform, "GET", 302, "ftp://127.0.0.1" + plain_port + "/x",
       "ftp://127.0.0.1" + plain_port + "/x"},
  };
  // Trusting the HTTPS platform's certificate lets the cases that start there get as far as the
  // redirect; otherwise they would fail in the TLS handshake.
  auto transport = NewCurlTransport({.ssl_cert_file = secure->cert_file()});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status) + " " + c.location);
    // The platforms are shared by the cases, so the count is taken before each one and must grow
    // by exactly one, the request that was redirected.
    std::size_t received = c.from->requests().size();
    c.from->On(c.method, "/from",
               FakeResponse{c.status, "", "text/plain", {}, {{"Location", c.location}}});
    HttpRequest request = Get(c.from->url() + "/from");
    request.method = c.method;
    request.body = c.method == std::string("GET") ? "" : R"({"password":"SECRET"})";
    request.headers = {{"apikey", "key-1"}, {"Authorization", "jwt-1"}};
    Result<HttpResponse> response = transport->Send(request);
    // An answer here is a failure, but the loop moves on so the remaining cases still run, and
    // error() is not read from a successful result.
    if (response) {
      ADD_FAILURE() << "followed to an answer " << response->status;
      continue;
    }
    EXPECT_EQ(response.error().message(),
              "refusing to follow a redirect to " + c.shown + ": it leaves " + c.from->url());
    EXPECT_EQ(c.from->requests().size(), received + 1);
  }
  // Checked once after the loop, for all the cases that point at the other platform.
  EXPECT_TRUE(other.requests().empty());
}

// An answer past the transport's limit stops the request, whether it announces its length or
// comes in chunks; one that fills the limit to its last byte goes through.
TEST(CurlTransportTest, AnswerLargerThanTheLimitStopsTheRequest) {
  // 65536 bytes, the 64 KiB of the message. A body of 65536 bytes is accepted and one of 65537
  // refused, both with a length and in chunks.
  constexpr std::size_t kLimit = 64 * 1024;
  FakePlatform platform;
  auto transport = NewCurlTransport({.max_answer_bytes = kLimit});
  struct Case {
    std::size_t size;
    bool chunked;
    bool accepted;
  } cases[] = {
      {16 * kLimit, true, false}, {16 * kLimit, false, false}, {kLimit + 1, true, false},
      {kLimit + 1, false, false}, {kLimit, true, true},        {kLimit, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.chunked ? " in chunks" : " with its length"));
    // The same path is scripted anew for each case, so the test relies on a later answer replacing
    // the earlier one.
    platform.On("GET", "/big",
                FakeResponse{200, std::string(c.size, 'x'), "text/plain", {}, {}, c.chunked});
    Result<HttpResponse> response = transport->Send(Get(platform.url() + "/big"));
    if (c.accepted) {
      ASSERT_TRUE(response) << response.error().message();
      EXPECT_EQ(response->body.size(), c.size);
    } else {
      if (response) {
        ADD_FAILURE() << "accepted " << response->body.size() << " bytes";
        continue;
      }
      EXPECT_EQ(response.error().message(), "the platform's answer is larger than 64 KiB");
    }
  }
}

// The value is checked before anything goes out, so the platform sees no request. The message
// names the header but not its value.
TEST(CurlTransportTest, RefusesLineBreaksAndNulsInHeadersWithoutSending) {
  FakePlatform platform;
  auto transport = NewCurlTransport();
  const std::string line_break =
      "cannot send the request: the value of the Authorization header holds a line break";
  const std::string nul =
      "cannot send the request: the value of the Authorization header holds a NUL character";
  // Values with a NUL are built with an explicit length, since a string made from a bare literal
  // would end at the NUL. The last value holds a NUL and then a line break, and is reported for
  // the NUL.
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

// A PUT without a body still announces a length of 0, while GET and DELETE send no Content-Length
// at all. Expect and Accept are headers curl can add unasked, and neither may appear.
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
  // All five requests, whatever their method, went over one connection, because they share one
  // transport.
  EXPECT_EQ(platform.connections(), 1);
}

// The hosts are visited in turn, so each connection has to survive a request to the other host. A
// transport per request would open three connections to each.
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
  // Far below the 10 seconds the platform waits before answering, so the limit has to end the
  // request.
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
  // Atomic because the listener's callback updates the counters while the test may read them. Both
  // stand before listener_ so that they exist when a connection arrives.
  std::atomic<int> accepted_{0};
  std::atomic<long> received_{0};
  testsupport::LoopbackListener listener_{
      [this](int connection) {
        ++accepted_;
        char buffer[4096];
        // Runs until the client closes or the read fails, so a client that keeps its connection
        // open also keeps this callback busy.
        for (ssize_t got; (got = read(connection, buffer, sizeof(buffer))) > 0;) received_ += got;
        return false;
      },
      4};
};

// The gate's platform answers after `delay`; `during` runs just before it answers.
FakeResponse SlowGate(std::chrono::milliseconds delay, const std::function<void()>& during) {
  // The delay gives the gated request time to connect; `during` then sees the state just before
  // the answer leaves.
  std::this_thread::sleep_for(delay);
  during();
  return FakeResponse{200, R"({"open": true})"};
}

// SendGated opens the request's connection while the gate is still being asked, but may write to
// it only once `allows` has said yes.
TEST(CurlTransportGatedTest, RequestConnectsDuringTheGateAndIsSentOnlyAfterIt) {
  FakePlatform gate_host, request_host;
  std::atomic<bool> gate_answered{false}, connected_early{false}, sent_after_gate{true};
  gate_host.On("GET", "/gate", [&](const testsupport::RecordedRequest&) {
    return SlowGate(std::chrono::milliseconds(300), [&] {
      // Holds in the later runs as well: the connection of the first run is reused, so the count
      // stays at 1.
      connected_early = request_host.connections() == 1;
      gate_answered = true;
    });
  });
  request_host.On("POST", "/r", [&](const testsupport::RecordedRequest&) {
    // Accumulates over the runs, so a single request that came too early leaves it false to the
    // end.
    sent_after_gate = sent_after_gate && gate_answered;
    return FakeResponse{201, "made"};
  });
  auto transport = NewCurlTransport();
  HttpRequest post = Get(request_host.url() + "/r");
  post.method = "POST";
  post.body = "{}";
  for (int run = 0; run < 3; ++run) {
    // Reset for each run; otherwise the first run's answer would hide an early request in the
    // later ones.
    gate_answered = false;
    int asked = 0;
    auto allows = [&](const Result<HttpResponse>& answer) {
      ++asked;
      EXPECT_TRUE(answer) << answer.error().message();
      return answer && answer->body == R"({"open": true})";
    };
    // The result has two layers: the optional is empty when `allows` refuses, and the Result
    // inside it is the outcome of the request itself.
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

// Plain http is used, so no TLS handshake adds bytes and a count of zero means that nothing was
// written.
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
  // Leaves the listener time to notice the closed connection, after which its counters are
  // complete.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // One accepted connection shows that the transport really had connected, so the zero below is
  // not merely the result of never trying.
  EXPECT_EQ(request_host.accepted(), 1);
  EXPECT_EQ(request_host.received(), 0);
}

TEST(CurlTransportGatedTest, GateFailuresReachTheCallerAndTheRequestFailsOnItsOwn) {
  // The servers outlive the transport: it closes its connections before they stop.
  FakePlatform request_host, gate_host;
  request_host.On("GET", "/r", FakeResponse{200, "ok"});
  auto transport = NewCurlTransport();
  // An unreachable gate: its failure is what `allows` decides on.
  HttpRequest gate = Get(ClosedPortUrl());
  // A gate that cannot be reached does not settle the matter by itself: its error goes to
  // `allows`, which here answers yes, so the request is sent.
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
  gate_host.On("GET", "/gate", FakeResponse{200, "{}"});
  int asked = 0;
  // `allows` says yes, so the optional is filled, and the Result in it holds the request's own
  // refused connection.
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
  // The gate is still heard exactly once, although the request's connection has no chance of
  // opening.
  EXPECT_EQ(asked, 1);
}

// The gate takes 500 ms and the request may take 300 ms. Counted from the start of SendGated, the
// limit would run out before the gate had answered, and the fast request would fail.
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
  // About 800 ms are expected, 500 for the gate and 300 for the limit. The wide bound leaves room
  // for a slow machine yet stays well under the 10 seconds of the full answer.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// The gate and the gated request each follow redirects within their own origin only; a redirect
// elsewhere fails the one it ends (the gate's failure is what `allows` decides on).
TEST(CurlTransportGatedTest, GateAndRequestFollowRedirectsOnlyWithinTheirOrigins) {
  FakePlatform gate_host, request_host, other;
  auto redirect = [](int status, const std::string& location) {
    return FakeResponse{status, "", "text/plain", {}, {{"Location", location}}};
  };
  gate_host.On("GET", "/gate", redirect(302, "/gate-moved"));
  gate_host.On("GET", "/gate-moved", FakeResponse{200, "open"});
  gate_host.On("GET", "/gate-away", redirect(302, other.url() + "/gate"));
  // Status 307 repeats the POST with its body, which the last check of this test relies on.
  request_host.On("POST", "/r", redirect(307, "/r-moved"));
  request_host.On("POST", "/r-moved", FakeResponse{201, "made"});
  request_host.On("POST", "/r-away", redirect(307, other.url() + "/r"));
  struct Case {
    const char* gate_path;
    const char* request_path;
    std::string gate_answer;  // the body `allows` is told, or the failure's message
    std::string answer;       // likewise for the request
  } cases[] = {
      {"/gate", "/r", "open", "made"},
      {"/gate", "/r-away", "open",
       "refusing to follow a redirect to " + other.url() + "/r: it leaves " + request_host.url()},
      {"/gate-away", "/r",
       "refusing to follow a redirect to " + other.url() + "/gate: it leaves " + gate_host.url(),
       "made"},
  };
  auto transport = NewCurlTransport();
  // Turns an answer or a failure into one string, so a table entry can hold either a body or an
  // error message.
  auto text = [](const Result<HttpResponse>& answer) {
    return answer ? answer->body : answer.error().message();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gate_path) + " " + c.request_path);
    HttpRequest post = Get(request_host.url() + c.request_path);
    post.method = "POST";
    post.body = R"({"password":"SECRET"})";
    post.headers = {{"apikey", "key-1"}};
    HttpRequest gate = Get(gate_host.url() + c.gate_path);
    gate.headers = {{"apikey", "check-key"}};
    // Keeps what `allows` was given, so the gate's outcome can be checked apart from the
    // request's. `allows` says yes even to a failed gate, so the request always goes ahead.
    std::string told;
    std::optional<Result<HttpResponse>> response = transport->SendGated(
        gate,
        [&](const Result<HttpResponse>& answer) {
          told = text(answer);
          return true;
        },
        post);
    EXPECT_EQ(told, c.gate_answer);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(text(*response), c.answer);
  }
  // Neither the gate's key nor the request's body went to the foreign host, in any of the cases.
  EXPECT_TRUE(other.requests().empty());
  // The last case ends at /r-moved, so this shows that the body survived the redirect.
  EXPECT_EQ(request_host.requests().back().body, R"({"password":"SECRET"})");
}

// With one host there is no second connection opened in advance: the request waits and takes over
// the gate's. Three runs of two requests make six on a single connection.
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

// The redirect's Location header must not show up in the result. The headers keep the order they
// came in, and the spaces around "t-1" are trimmed.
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
  // The message has to contain the URL, so the user can see which address refused.
  EXPECT_NE(response.error().message().find(url), std::string::npos);
}

// The same server is asked twice. The first transport is given no certificate file and must fail;
// the second names the server's certificate and gets the answer.
TEST(CurlTransportTest, HttpsTrustsOnlyWhatSslCertFileNames) {
  auto platform = FakePlatform::Https();
  platform->On("GET", "/secure", FakeResponse{200, R"({"ok": true})"});
  const std::string url = platform->url() + "/secure";

  Result<HttpResponse> refused = NewCurlTransport()->Send(Get(url));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::kPlain);
  // Only the start of the message is fixed, the method and the quoted URL; the reason after it is
  // left open.
  EXPECT_EQ(refused.error().message().rfind("GET \"" + url + "\": ", 0), 0u)
      << refused.error().message();

  Result<HttpResponse> accepted =
      NewCurlTransport({.ssl_cert_file = platform->cert_file()})->Send(Get(url));
  ASSERT_TRUE(accepted) << accepted.error().message();
  EXPECT_EQ(accepted->body, R"({"ok": true})");
}

}  // namespace
}  // namespace lumetra::platform
