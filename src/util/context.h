#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>

#include "util/http.h"

namespace lumetra {

// The active account's values, loaded once per run by the start-up hook and read-only afterwards.
struct Credentials {
  std::string apikey;         // "apikey" header
  std::string authorization;  // "Authorization" header, the stored token unchanged
  std::string user_email;     // "lumetra-ctl-email" query pair
  std::string url;            // endpoint: prefix of every request URL
  std::string realm;          // realm segment of realm paths
};

// What a handler and the operations below it may touch. main builds the real one; tests build
// their own with string streams, a fixed clock and a fake transport.
struct Context {
  std::ostream& out;
  std::ostream& err;
  std::istream& in;
  bool stdout_is_terminal = false;
  std::string config_dir;  // the configuration directory, always ending with "/"
  Credentials credentials;
  std::function<std::chrono::system_clock::time_point()> now;
  std::function<void(std::chrono::milliseconds)> sleep;
  // The run's one transport, created on first use.
  std::function<HttpTransport&()> http;
};

}  // namespace lumetra
