#pragma once

#include <optional>
#include <string>

#include "platform/transport_options.h"
#include "util/error.h"

namespace lumetra::platform {

// The proxies of the environment (options' http_proxy, https_proxy, all_proxy, no_proxy, read
// as libcurl reads them) in the form WinHTTP takes them. Built on every system, so that it is
// tested everywhere; only the Windows transport uses it.
struct WinHttpProxies {
  enum class Kind {
    kSystem,  // no proxy variable: the system's WinHTTP proxy settings
    kDirect,  // no_proxy is "*": no proxy at all
    kNamed,   // the proxies below
  };
  struct Credentials {
    std::string user;
    std::string password;
    bool operator==(const Credentials&) const = default;
  };

  Kind kind = Kind::kSystem;
  // kNamed: the proxy ("host:port") of http and of https URLs; a scheme without one (empty) is
  // reached directly. One WinHTTP session per scheme takes it: WinHTTP's per-scheme syntax
  // ("http=host:port;https=...") is not understood everywhere (Wine takes it for a host name).
  std::string http_proxy;
  std::string https_proxy;
  // kNamed: the hosts reached directly, ";"-separated: each name of no_proxy and its
  // subdomains ("example.com;*.example.com").
  std::string bypass;
  // The user information of the proxy URLs ("user:password@"), escapes decoded.
  std::optional<Credentials> http_credentials;
  std::optional<Credentials> https_credentials;
};

// The proxy of http URLs is http_proxy, else all_proxy; that of https URLs https_proxy, else
// all_proxy. A proxy is "host", "host:port" or "http://[user[:password]@]host[:port][/]" (port
// 1080 when none is given, as libcurl has it); any other scheme is refused in one line: WinHTTP
// speaks to proxies in plain HTTP only.
Result<WinHttpProxies> ChooseWinHttpProxies(const TransportOptions& options);

}  // namespace lumetra::platform
