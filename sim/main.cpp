// lumetractl-sim: a local stand-in for the Lumetra Platform.
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/account_file.h"
#include "sim/logins.h"
#include "sim/seed.h"
#include "sim/server.h"
#include "util/files.h"
#include "util/strings.h"

namespace {

using lumetra::sim::Json;

// The defaults and ranges in this text are typed by hand. The working ones sit in IssueAccount,
// ServeCommand and ServeOptions, so a change there has to be repeated here.
constexpr const char* kUsage =
    "Usage:\n"
    "  lumetractl-sim serve [--port N] [--tls] [--state FILE] [--seed-size N] [--deprecate]\n"
    "                       [--tick-ms N]\n"
    "  lumetractl-sim issue-account --out FILE [--url URL] [--email EMAIL]\n"
    "\n"
    "serve          serves the platform's routes on 127.0.0.1 until Ctrl-C (SIGINT) or SIGTERM.\n"
    "  --port N       the port (default 8787; 0 picks a free one)\n"
    "  --tls          HTTPS with a certificate made at start; its path is printed for\n"
    "                 SSL_CERT_FILE\n"
    "  --state FILE   keeps the realms in FILE across runs (a regular file, written atomically\n"
    "                 and owner-only: it holds API keys)\n"
    "  --seed-size N  deployments in the main realm's test environment (default 24); users,\n"
    "                 credentials and the other realms grow with it\n"
    "  --deprecate    the version check reports the client's version as deprecated\n"
    "  --tick-ms N    how long one deployment step takes, such as one replica coming up\n"
    "                 (default 3000; tests make it short)\n"
    "issue-account  writes an encrypted account file for a login of the simulated realms and\n"
    "               prints the `lumetractl config set` line that imports it.\n"
    "  --out FILE     the file to write\n"
    "  --url URL      the simulator's URL, the account's endpoint (default http://127.0.0.1:8787)\n"
    "  --email EMAIL  the login (default ada.lovelace@acme.example, an administrator)\n";

// Returns the exit status, so a caller can report and leave in one statement. Misuse of the
// command line gives 2, while IssueAccount gives 1 when the file cannot be written.
int UsageError(const std::string& message) {
  std::cerr << "lumetractl-sim: " << message << "\n\n" << kUsage;
  return 2;
}

// The whole text must be one decimal number: from_chars takes no leading space or plus sign, the
// ptr check refuses a tail as in "80x", and a number too big for 64 bits sets ec. The range is
// checked last, so "70000" against a limit of 65535 returns false yet leaves 70000 in out. Read
// out only after a true result.
bool ParseInt(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end && out >= low && out <= high;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const lumetra::util::DecodedRune rune = lumetra::util::DecodeRune(text, i);
    if (!rune.valid) return false;
    i += rune.length;
  }
  return true;
}

// The simulator's own URL, http(s)://127.0.0.1:PORT (trailing slashes dropped), or nothing.
std::optional<std::string> SimulatorUrl(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  // What follows the prefix must be the port and nothing else, so a tail of "8787/" passes once
  // its slash is gone, while "8787/api" fails. Port 0 is refused here although serve takes it,
  // because a client needs the real port.
  for (const std::string prefix : {"http://127.0.0.1:", "https://127.0.0.1:"}) {
    std::int64_t port = 0;
    if (url.rfind(prefix, 0) == 0 && ParseInt(url.substr(prefix.size()), 1, 65535, port)) {
      return url;
    }
  }
  return std::nullopt;
}

// A shell word: unchanged when it needs no quoting, else in single quotes.
std::string ShellWord(const std::string& text) {
  // Empty text starts out as not plain, so it comes back as '' and still counts as one argument.
  bool plain = !text.empty();
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) &&
        std::string("/._-+=:,@").find(c) == std::string::npos) {
      plain = false;
    }
  }
  if (plain) return text;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Checks the options before any login is made, then builds the login, encrypts its JSON and writes
// the file. The import line with the keys is printed only after the write has worked.
int IssueAccount(const std::vector<std::string>& args) {
  std::string out, url = "http://127.0.0.1:8787", email = lumetra::sim::kDemoEmail;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // A value is taken as it comes, even if it looks like an option, and a repeated option
    // overwrites the earlier value. An option in last place has no value and falls through to the
    // error.
    if ((flag == "--out" || flag == "--url" || flag == "--email") && i + 1 < args.size()) {
      (flag == "--out" ? out : flag == "--url" ? url : email) = args[++i];
    } else {
      return UsageError("unknown or incomplete option " + flag);
    }
  }
  if (out.empty()) return UsageError("issue-account needs --out FILE");
  const std::optional<std::string> endpoint = SimulatorUrl(url);
  if (!endpoint) return UsageError("--url must be the simulator's own http(s)://127.0.0.1:PORT");
  url = *endpoint;
  // The e-mail goes into JSON texts (the token's claims, the account file), which hold UTF-8 only.
  if (!IsUtf8(email)) {
    std::cerr << "lumetractl-sim: --email is not UTF-8 text\n";
    return 2;
  }

  // Only the realms' names and the first one's id are used from this set. realms[0] is read below,
  // so the set must not be empty.
  const std::vector<lumetra::sim::Realm> realms = lumetra::sim::SeedRealms(4, 0);
  std::vector<std::string> names;
  for (const auto& realm : realms) names.push_back(realm.name);
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  const lumetra::sim::Login login = lumetra::sim::IssueLogin(email, names, now);
  const Json plaintext = {{"jwt", login.jwt},        {"apikey", login.apikey},
                          {"email", email},          {"timestamp", now},
                          {"realmId", realms[0].id}, {"realmName", realms[0].name},
                          {"endpoint", url}};
  // This function puts the keys nowhere but in the printed import line, so that output is the one
  // place to read them from.
  const lumetra::sim::AccountKeys keys = lumetra::sim::NewAccountKeys();
  const std::string text = lumetra::sim::EncryptedAccountFile(plaintext.dump(), keys);

  // The file and the printed keys open the login: owner-only, like the client's own files.
  if (lumetra::MaybeError failed = lumetra::util::WriteFileAtomically(out, text)) {
    std::cerr << "lumetractl-sim: cannot write the account file: " << failed->message() << "\n";
    return 1;
  }
  std::cout << "Wrote " << out << ": the login " << email << " of the realms";
  for (const std::string& name : names) std::cout << " " << name;
  std::cout << " at " << url << ".\nImport it with:\n"
            << "lumetractl config set -f " << ShellWord(out) << " -k " << keys.auth_key << " -s "
            << keys.secret_key << "\n";
  return 0;
}

// Collects the options first and starts the server only when all of them are valid; an option not
// given keeps its default from ServeOptions. The result of Serve becomes the exit status of the
// process.
int ServeCommand(const std::vector<std::string>& args) {
  lumetra::sim::ServeOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    const bool has_value = i + 1 < args.size();
    std::int64_t number = 0;
    if (flag == "--tls") {
      options.tls = true;
    } else if (flag == "--deprecate") {
      options.deprecate = true;
    } else if (flag == "--state" && has_value) {
      options.state_file = args[++i];
    } else if (flag == "--port" && has_value) {
      if (!ParseInt(args[++i], 0, 65535, number)) return UsageError("--port takes 0 to 65535");
      options.port = static_cast<int>(number);
    } else if (flag == "--seed-size" && has_value) {
      if (!ParseInt(args[++i], 1, 1'000'000, number)) {
        return UsageError("--seed-size takes 1 to 1000000");
      }
      options.seed_size = number;
    } else if (flag == "--tick-ms" && has_value) {
      if (!ParseInt(args[++i], 1, 600'000, number))
        return UsageError("--tick-ms takes 1 to 600000");
      options.tick_ms = number;
    } else {
      return UsageError("unknown or incomplete option " + flag);
    }
  }
  return lumetra::sim::Serve(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Both cases print the usage to stdout, but a call with no command counts as misuse and exits
  // with 2. Help is known only in first place: "serve --help" ends as an unknown option.
  if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage;
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "serve") return ServeCommand(args);
  if (command == "issue-account") return IssueAccount(args);
  return UsageError("unknown command " + command);
}
