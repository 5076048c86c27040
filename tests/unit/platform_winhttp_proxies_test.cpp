// The proxy variables as the Windows transport hands them to WinHTTP.
#include <gtest/gtest.h>

#include "platform/winhttp_proxies.h"

namespace lumetra::platform {
namespace {

using Kind = WinHttpProxies::Kind;
using Credentials = WinHttpProxies::Credentials;

TEST(WinHttpProxiesTest, ProxiesBySchemeAsLibcurlChoosesThem) {
  struct Case {
    TransportOptions options;
    Kind kind;
    std::string http, https;
  } cases[] = {
      {{}, Kind::kSystem, "", ""},
      {{.no_proxy = "example.com"}, Kind::kSystem, "", ""},
      {{.http_proxy = "p:3128"}, Kind::kNamed, "p:3128", ""},
      {{.https_proxy = "http://P:8080/"}, Kind::kNamed, "", "p:8080"},
      {{.all_proxy = "p"}, Kind::kNamed, "p:1080", "p:1080"},
      {{.http_proxy = "a:1", .all_proxy = "b:2"}, Kind::kNamed, "a:1", "b:2"},
      {{.http_proxy = "a:1", .https_proxy = "c:3", .all_proxy = "b:2"}, Kind::kNamed, "a:1", "c:3"},
      {{.http_proxy = "[::1]:3128"}, Kind::kNamed, "[::1]:3128", ""},
      {{.http_proxy = "a:1", .no_proxy = " * "}, Kind::kDirect, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.http + " " + c.https);
    Result<WinHttpProxies> chosen = ChooseWinHttpProxies(c.options);
    ASSERT_TRUE(chosen) << chosen.error().message();
    EXPECT_EQ(chosen->kind, c.kind);
    EXPECT_EQ(chosen->http_proxy, c.http);
    EXPECT_EQ(chosen->https_proxy, c.https);
  }
}

TEST(WinHttpProxiesTest, NoProxyNamesAndTheirSubdomainsBypassTheProxy) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"example.com", "example.com;*.example.com"},
      {" .corp.local , 10.1.2.3,,*.dev,[::1]", "corp.local;*.corp.local;10.1.2.3;*.dev;[::1]"},
  };
  for (const auto& [no_proxy, bypass] : cases) {
    Result<WinHttpProxies> chosen =
        ChooseWinHttpProxies({.http_proxy = "p:1", .no_proxy = no_proxy});
    ASSERT_TRUE(chosen) << chosen.error().message();
    EXPECT_EQ(chosen->bypass, bypass) << no_proxy;
  }
}

TEST(WinHttpProxiesTest, CredentialsOfTheProxyUrlsWithEscapesDecoded) {
  Result<WinHttpProxies> chosen = ChooseWinHttpProxies(
      {.http_proxy = "http://ops:p%40ss%3A1@p:3128", .https_proxy = "http://only-user@q:1"});
  ASSERT_TRUE(chosen) << chosen.error().message();
  EXPECT_EQ(chosen->http_proxy, "p:3128");
  EXPECT_EQ(chosen->https_proxy, "q:1");
  EXPECT_EQ(chosen->http_credentials, (Credentials{"ops", "p@ss:1"}));
  EXPECT_EQ(chosen->https_credentials, (Credentials{"only-user", ""}));
  chosen = ChooseWinHttpProxies({.all_proxy = "p:3128"});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->http_credentials, std::nullopt);
}

TEST(WinHttpProxiesTest, ProxyWinHttpCannotReachIsRefusedWithoutItsPassword) {
  const std::pair<TransportOptions, std::string> cases[] = {
      {{.https_proxy = "socks5://u:secret@p:1080"},
       "cannot use the proxy \"socks5://u:xxxxx@p:1080\": WinHTTP reaches proxies over http:// "
       "only"},
      {{.all_proxy = "https://p:443"},
       "cannot use the proxy \"https://p:443\": WinHTTP reaches proxies over http:// only"},
      {{.http_proxy = "p:99999"}, "cannot use the proxy \"p:99999\""},
  };
  for (const auto& [options, message] : cases) {
    Result<WinHttpProxies> chosen = ChooseWinHttpProxies(options);
    ASSERT_FALSE(chosen) << message;
    EXPECT_EQ(chosen.error().message(), message);
  }
}

}  // namespace
}  // namespace lumetra::platform
