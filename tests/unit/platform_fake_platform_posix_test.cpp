// The fake platform every end-to-end test stands on: what it records must be what was sent.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/fake_platform.h"

namespace {

using testsupport::FakePlatform;
using testsupport::FakeResponse;

TEST(FakePlatformTest, RecordsRawPathQueryHeadersAndBody) {
  FakePlatform platform;
  platform.On("POST", "/a%2Fb/c%20d", FakeResponse{201, R"({"ok": true})"});
  httplib::Client client(platform.url());
  httplib::Headers headers{{"apikey", "k"}, {"X-Other", "v"}};
  auto res = client.Post("/a%2Fb/c%20d?z=1&a=%40x", headers, "{\"x\":1}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 201);
  EXPECT_EQ(res->body, R"({"ok": true})");

  auto requests = platform.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/a%2Fb/c%20d");
  EXPECT_EQ(requests[0].query, "z=1&a=%40x");
  EXPECT_EQ(requests[0].Header("APIKEY"), "k");
  EXPECT_EQ(requests[0].Header("x-other"), "v");
  EXPECT_FALSE(requests[0].HasHeader("REMOTE_ADDR"));
  EXPECT_EQ(requests[0].body, "{\"x\":1}");
}

// Sends `request_text` on a plain socket and reads until the server closes.
void SendRaw(const FakePlatform& platform, const std::string& request_text) {
  const std::string url = platform.url();
  const int port = std::stoi(url.substr(url.rfind(':') + 1));
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::write(fd, request_text.data(), request_text.size()),
            static_cast<ssize_t>(request_text.size()));
  char buffer[4096];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
  ::close(fd);
}

// The end-to-end tests judge the request line by what the fake platform records, so it must
// record the target exactly as it arrived: no decoding, no dot-segment removal.
TEST(FakePlatformTest, RecordsTheTargetExactlyAsReceived) {
  FakePlatform platform;
  SendRaw(platform,
          "DELETE /runtime/realms/r/deployments/%2E%2E/../x/./%2e?environment=a%26b&z=. "
          "HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  auto requests = platform.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "DELETE");
  EXPECT_EQ(requests[0].path, "/runtime/realms/r/deployments/%2E%2E/../x/./%2e");
  EXPECT_EQ(requests[0].query, "environment=a%26b&z=.");
}

TEST(FakePlatformTest, UnknownRouteAndVersionCheck) {
  FakePlatform platform;
  httplib::Client client(platform.url());
  auto missing = client.Get("/nowhere");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->body, R"({"message": "no route"})");

  auto check = client.Get(FakePlatform::kVersionCheckPath);
  ASSERT_TRUE(check);
  EXPECT_EQ(check->status, 200);
  EXPECT_EQ(check->body, R"({"hasAnalysis": false})");
  platform.SetVersionCheck(FakeResponse{200, R"({"hasAnalysis": true})"});
  EXPECT_EQ(client.Get(FakePlatform::kVersionCheckPath)->body, R"({"hasAnalysis": true})");

  EXPECT_EQ(platform.requests().size(), 3u);
  ASSERT_EQ(platform.RequestsWithoutVersionChecks().size(), 1u);
  EXPECT_EQ(platform.RequestsWithoutVersionChecks()[0].path, "/nowhere");
}

TEST(FakePlatformTest, CountsConnections) {
  FakePlatform platform;
  {
    httplib::Client client(platform.url());
    client.set_keep_alive(true);
    ASSERT_TRUE(client.Get("/one"));
    ASSERT_TRUE(client.Get("/two"));
  }
  EXPECT_EQ(platform.connections(), 1);
  httplib::Client other(platform.url());
  ASSERT_TRUE(other.Get("/three"));
  EXPECT_EQ(platform.connections(), 2);
}

TEST(FakePlatformTest, HttpsServesWithItsOwnCertificate) {
  auto platform = FakePlatform::Https();
  ASSERT_EQ(platform->url().rfind("https://127.0.0.1:", 0), 0u);
  platform->On("GET", "/secure", FakeResponse{200, "{}"});

  httplib::Client trusting(platform->url());
  trusting.set_ca_cert_path(platform->cert_file().c_str());
  trusting.enable_server_certificate_verification(true);
  auto ok = trusting.Get("/secure");
  ASSERT_TRUE(ok) << httplib::to_string(ok.error());
  EXPECT_EQ(ok->status, 200);

  httplib::Client strict(platform->url());
  strict.set_ca_cert_path("/nonexistent-ca.pem");
  strict.enable_server_certificate_verification(true);
  EXPECT_FALSE(strict.Get("/secure"));
}

}  // namespace
