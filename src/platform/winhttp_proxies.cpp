/*
 * Turns the proxy options into one WinHttpProxies value. ChooseWinHttpProxies settles the kind
 * first, then runs each scheme's non-empty proxy text through ReadProxy, which separates host and
 * port from credentials, and last builds the bypass list from no_proxy. The first unusable proxy
 * ends the work with an error, so no partial choice is returned.
 */
#include "platform/winhttp_proxies.h"

#include <tuple>
#include <vector>

#include "platform/url_parts.h"
#include "util/redact.h"
#include "util/strings.h"

namespace lumetra::platform {
namespace {

constexpr const char* kDefaultProxyPort = "1080";

struct Proxy {
  std::string host_port;
  std::optional<WinHttpProxies::Credentials> credentials;
};

Result<Proxy> ReadProxy(const std::string& text) {
  const bool has_scheme = text.find("://") != std::string::npos;
  std::optional<UrlParts> parts = SplitUrl(has_scheme ? text : "http://" + text);
  if (!parts) return Error("cannot use the proxy " + util::Quote(util::RedactPassword(text)));
  if (parts->scheme != "http") {
    return Error("cannot use the proxy " + util::Quote(util::RedactPassword(text)) +
                 ": WinHTTP reaches proxies over http:// only");
  }
  Proxy proxy;
  proxy.host_port = parts->host + ":" + (parts->port.empty() ? kDefaultProxyPort : parts->port);
  // A user without a password counts as credentials too, with an empty password.
  if (!parts->user.empty() || parts->password) {
    proxy.credentials = WinHttpProxies::Credentials{DecodeEscapes(parts->user),
                                                    DecodeEscapes(parts->password.value_or(""))};
  }
  return proxy;
}

// An IPv4 or bracketed IPv6 address: it has no subdomains.
bool IsAddress(std::string_view name) {
  // Needs a non-empty name, since front() is read unchecked; BypassList skips empty ones first.
  return name.front() == '[' || name.find_first_not_of("0123456789.") == std::string_view::npos;
}

// no_proxy's names as a WinHTTP bypass list: a host name stands for itself and its subdomains.
std::string BypassList(std::string_view no_proxy) {
  std::vector<std::string> entries;
  for (const std::string& item : util::Split(no_proxy, ",")) {
    std::string name = util::TrimSpace(item);
    while (!name.empty() && name.front() == '.') name.erase(0, 1);
    if (name.empty()) continue;
    entries.push_back(name);
    if (name.find('*') == std::string::npos && !IsAddress(name)) entries.push_back("*." + name);
  }
  return util::Join(entries, ";");
}

}  // namespace

Result<WinHttpProxies> ChooseWinHttpProxies(const TransportOptions& options) {
  WinHttpProxies chosen;
  // Tested before any proxy is read, so a malformed proxy is no error here.
  if (util::TrimSpace(options.no_proxy) == "*") {
    chosen.kind = WinHttpProxies::Kind::kDirect;
    return chosen;
  }
  const std::string& http = options.http_proxy.empty() ? options.all_proxy : options.http_proxy;
  const std::string& https = options.https_proxy.empty() ? options.all_proxy : options.https_proxy;
  // The kind stays kSystem, and no_proxy has no effect.
  if (http.empty() && https.empty()) return chosen;

  chosen.kind = WinHttpProxies::Kind::kNamed;
  // The tuples hold pointers, so the loop writes straight into chosen.
  for (const auto& [text, proxy_of_scheme, credentials] :
       {std::tuple{&http, &chosen.http_proxy, &chosen.http_credentials},
        std::tuple{&https, &chosen.https_proxy, &chosen.https_credentials}}) {
    if (text->empty()) continue;
    Result<Proxy> proxy = ReadProxy(*text);
    if (!proxy) return proxy.error();
    *proxy_of_scheme = proxy->host_port;
    *credentials = proxy->credentials;
  }
  chosen.bypass = BypassList(options.no_proxy);
  return chosen;
}

}  // namespace lumetra::platform
