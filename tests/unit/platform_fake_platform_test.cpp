// The fake platform every end-to-end test stands on: what it records must be what was sent.
#include <gtest/gtest.h>
#include <httplib.h>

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
