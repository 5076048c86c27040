#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>

#include "app/settings.h"
#include "util/http.h"

namespace lumetra {

// The active account's values.
struct Credentials {
  std::string apikey;         // "apikey" header
  std::string authorization;  // "Authorization" header, the stored token unchanged
  std::string user_email;     // "lumetra-ctl-email" query pair
  std::string url;            // endpoint: prefix of every request URL
  std::string realm;          // realm segment of realm paths

  bool operator==(const Credentials&) const = default;
};

// Everything of a run's context but its streams. Context copies it whole, so a member added here
// travels with every copy (see Context::WithOutput).
struct RunSettings {
  // The environment, read once by main.
  Settings settings;
  bool stdout_is_terminal = false;
  std::string config_dir;  // the configuration directory, always ending with "/"
  // The active account, loaded once per run by the start-up hook (which reads the account file
  // once) and read-only afterwards; empty when the file holds no account. The request layer checks
  // it and never opens the file.
  std::optional<Credentials> account;
  std::function<std::chrono::system_clock::time_point()> now;
  std::function<void(std::chrono::milliseconds)> sleep;
  // The run's one transport, created on first use.
  std::function<HttpTransport&()> http;
};

// What a handler and the operations below it may touch. main builds the real one; tests build
// their own with string streams, a fixed clock and a fake transport. Built from its streams, then
// named settings:
//   Context ctx = Context(out, err, in).WithConfigDir(dir).WithTransport(fake);
struct Context : RunSettings {
  Context(std::ostream& out_stream, std::ostream& err_stream, std::istream& in_stream,
          RunSettings settings = {})
      : RunSettings(std::move(settings)), out(out_stream), err(err_stream), in(in_stream) {}

  Context& WithTerminal(bool is_terminal) {
    stdout_is_terminal = is_terminal;
    return *this;
  }
  Context& WithSettings(Settings values) {
    settings = std::move(values);
    return *this;
  }
  Context& WithConfigDir(std::string dir) {
    config_dir = std::move(dir);
    return *this;
  }
  Context& WithCredentials(Credentials active) {
    account = std::move(active);
    return *this;
  }

  // The active account's values; empty texts when there is none.
  const Credentials& credentials() const {
    static const Credentials none;
    return account ? *account : none;
  }
  Context& WithClock(std::function<std::chrono::system_clock::time_point()> clock) {
    now = std::move(clock);
    return *this;
  }
  Context& WithSleep(std::function<void(std::chrono::milliseconds)> wait) {
    sleep = std::move(wait);
    return *this;
  }
  Context& WithHttp(std::function<HttpTransport&()> transport) {
    http = std::move(transport);
    return *this;
  }
  // A transport that outlives the context.
  Context& WithTransport(HttpTransport& transport) {
    return WithHttp([&transport]() -> HttpTransport& { return transport; });
  }

  // The same context with standard output going to `stream`.
  Context WithOutput(std::ostream& stream) const { return Context(stream, err, in, *this); }

  std::ostream& out;
  std::ostream& err;
  std::istream& in;
};

}  // namespace lumetra
