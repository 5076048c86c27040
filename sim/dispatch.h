#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/logins.h"
#include "sim/model.h"
#include "sim/state.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace lumetra::sim {

// Thrown by a route to answer with an error: 400 carries {"title", "message"}, every other
// status {"message"} (the members the client reads for each).
struct Reject {
  int status;
  std::string message;
};
[[noreturn]] void BadRequest(const std::string& message);
[[noreturn]] void NotFound(const std::string& message);
[[noreturn]] void Conflict(const std::string& message);

struct Answer {
  int status = 200;
  std::optional<Json> body;  // none: an empty body
};

// One request, checked and decoded, as a route sees it.
struct Call {
  explicit Call(State& s) : state(s) {}

  State& state;
  Realm* realm = nullptr;  // the {realm} of the path, known to exist and open to the login
  Login login;
  std::vector<std::string> params;           // the other {...} segments, decoded, in order
  std::map<std::string, std::string> query;  // decoded; each name at most once
  Json body;                                 // the JSON object of routes that take a body
  std::string base_url;                      // the simulator's own URL

  // The query value, or "" when the name is absent.
  const std::string& Query(const std::string& name) const;
  bool HasQuery(const std::string& name) const { return query.count(name) > 0; }
};

enum class Access {
  kAccount,       // through the client's request layer: credentials and the e-mail pair
  kDiscovery,     // the realm list: credentials, no e-mail pair
  kVersionCheck,  // the version-check key only
};

struct Route {
  std::string method;
  std::string pattern;  // segments; "{realm}" is the realm, any other "{...}" one parameter
  Access access = Access::kAccount;
  std::vector<std::string> required_query;
  std::vector<std::string> optional_query;
  bool takes_body = false;  // a JSON object is expected; otherwise the body must be empty
  bool changes = false;     // the state is saved after a successful answer
  std::function<Answer(Call&)> handle;
};

// Checks every request against what the client sends, finds its route and answers. A request the
// client never sends (an unknown route, an unexpected or repeated query pair, a header holding
// control characters, a body where none belongs, ...) is logged as a contract violation and
// answered 400 (404 for an unknown route).
class Dispatcher {
 public:
  struct Options {
    std::string base_url;
    std::function<void(const std::string&)> log;  // one line, no line break
    std::function<void()> changed;                // after a successful changing request
  };
  Dispatcher(State& state, std::vector<Route> routes, Options options);

  void Handle(const httplib::Request& request, httplib::Response& response);
  int violations() const { return violations_.load(); }

 private:
  Answer Dispatch(const httplib::Request& request, const Route*& matched);
  [[noreturn]] void Violation(const httplib::Request& request, const std::string& what,
                              int status = 400);

  State& state_;
  std::vector<Route> routes_;
  Options options_;
  std::atomic<int> violations_{0};
};

// Percent-decoding; with `plus_is_space` ("+" becomes a space) for query parts. Nothing for a
// malformed escape.
std::optional<std::string> PercentDecode(const std::string& text, bool plus_is_space);

// Control characters made visible (\xNN), for log lines built from request text.
std::string Visible(const std::string& text);

}  // namespace lumetra::sim
