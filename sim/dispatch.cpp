/*
 * Turns a parsed HTTP request into a checked Call, runs the route that matches it and writes the
 * outcome back as JSON. Dispatch goes through headers, path, route, query, credentials and body in
 * that order, and a failing check throws Reject, so a handler sees only requests that passed them.
 * Handle is where Reject and other exceptions become answers. The checks run without a lock; the
 * state's mutex is taken just before the realm lookup and held until the handler returns.
 */
#include "sim/dispatch.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>

namespace lumetra::sim {
namespace {

// Empty pieces are kept, so the result has at least one entry: "a//b" gives "a", "" and "b", and
// "" gives one empty string. For the last piece `next` is npos, and npos - start is still enough
// for substr to take the rest.
std::vector<std::string> SplitRaw(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t next = text.find(separator, start);
    parts.push_back(text.substr(start, next - start));
    if (next == std::string::npos) return parts;
    start = next + 1;
  }
}

// The value 0 to 15 of a hex digit in either case, or -1 for another character, which
// PercentDecode tests for.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and pass
// for control characters. Tab is allowed.
bool HasControl(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
  });
}

// How deeply arrays and objects nest in a JSON text (brackets inside strings do not count).
int NestingDepth(const std::string& text) {
  // The text need not be valid JSON yet, as the parser judges the syntax afterwards. "[[1],[2]]"
  // gives 2, because the depth falls back to 1 between the inner arrays.
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// The headers a request may carry only once, and must carry as the client writes them.
const char* const kSingleHeaders[] = {"apikey", "Authorization", "Content-Type", "User-Agent"};

}  // namespace

// This and the two functions below leave by exception: from a handler it passes through Dispatch,
// which releases the state's lock on the way, up to Handle.
void BadRequest(const std::string& message) {
  throw Reject{400, message};
}
void NotFound(const std::string& message) {
  throw Reject{404, message};
}
void Conflict(const std::string& message) {
  throw Reject{409, message};
}

const std::string& Call::Query(const std::string& name) const {
  // Static because a reference is returned, which must outlive this call. An absent name and an
  // empty value look the same here; HasQuery tells them apart.
  static const std::string kEmpty;
  auto found = query.find(name);
  return found == query.end() ? kEmpty : found->second;
}

std::optional<std::string> PercentDecode(const std::string& text, bool plus_is_space) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // Two more characters must follow the percent sign: "%4" has size 2 and is refused at i = 0,
      // while "%41" goes on and gives 4 * 16 + 1 = 65, the letter A.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      // Skips the two digits, and the loop's own step passes the percent sign. Decoded bytes are
      // not decoded again, so "%2541" becomes "%41".
      i += 2;
    } else if (text[i] == '+' && plus_is_space) {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Visible(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      // The escape takes four characters and a terminator. A line feed becomes \x0a, so request
      // text cannot break a log line in two.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

Dispatcher::Dispatcher(State& state, std::vector<Route> routes, Options options)
    : state_(state), routes_(std::move(routes)), options_(std::move(options)) {}

void Dispatcher::Violation(const httplib::Request& request, const std::string& what, int status) {
  // Atomic, since requests get this far without holding a lock.
  ++violations_;
  // The query is left out of the logged target. Without a question mark find gives npos, and
  // substr keeps the whole target.
  const std::string target = request.target.substr(0, request.target.find('?'));
  options_.log("contract violation: " + Visible(request.method) + " " + Visible(target) + ": " +
               Visible(what));
  throw Reject{status, "Contract violation: " + what};
}

void Dispatcher::Handle(const httplib::Request& request, httplib::Response& response) {
  Answer answer;
  const Route* matched = nullptr;
  try {
    answer = Dispatch(request, matched);
  } catch (const Reject& reject) {
    answer.status = reject.status;
    answer.body = reject.status == 400
                      ? Json{{"title", reject.message}, {"message", reject.message}}
                      : Json{{"message", reject.message}};
  } catch (const std::exception& e) {
    // The exception's text goes to the log alone; the client gets a fixed sentence.
    options_.log(std::string("internal error: ") + Visible(e.what()));
    answer.status = 500;
    answer.body = Json{{"message", "Internal error of the simulator"}};
  }
  // `matched` can be set although a later check failed, hence the test of the status. Dispatch has
  // returned by now and released the state's mutex, so the callback may take it.
  if (matched != nullptr && matched->changes && answer.status < 300 && options_.changed) {
    options_.changed();
  }
  response.status = answer.status;
  if (answer.body) {
    response.set_content(answer.body->dump(), "application/json");
  }
}

// `matched` refers to the caller's variable: it stays null until a route is found and keeps that
// route even when a later check throws.
Answer Dispatcher::Dispatch(const httplib::Request& request, const Route*& matched) {
  // Headers: never control characters, never two of the ones the client sets once.
  for (const auto& [name, value] : request.headers) {
    if (HasControl(name) || HasControl(value)) {
      Violation(request, "header " + name + " holds control characters");
    }
  }
  for (const char* name : kSingleHeaders) {
    // cpp-httplib compares header names without regard to case, so "apikey" and "ApiKey" count
    // together.
    if (request.get_header_value_count(name) > 1) {
      Violation(request, std::string("header ") + name + " sent more than once");
    }
  }

  const std::string& target = request.target;
  const std::size_t question = target.find('?');
  const std::string raw_path = target.substr(0, question);
  // The case without a question mark is kept apart because npos + 1 wraps to 0, which would make
  // the whole target the query.
  const std::string raw_query = question == std::string::npos ? "" : target.substr(question + 1);
  if (raw_path.empty() || raw_path[0] != '/') Violation(request, "not an absolute path", 404);

  std::vector<std::string> segments;
  // Splitting comes before decoding, so an encoded slash stays inside its segment: "/a%2Fb" is the
  // single segment "a/b". A trailing slash adds an empty segment, so "/x/" does not match the
  // pattern "/x".
  for (const std::string& raw : SplitRaw(raw_path.substr(1), '/')) {
    std::optional<std::string> decoded = PercentDecode(raw, false);
    if (!decoded) Violation(request, "malformed escape in the path");
    segments.push_back(*decoded);
  }

  // The route: same method, same number of segments, literal segments equal.
  const Route* route = nullptr;
  std::string realm_name;
  std::vector<std::string> params;
  // The first match in table order wins, so a route with a literal segment must stand before one
  // with a parameter in the same place.
  for (const Route& candidate : routes_) {
    if (candidate.method != request.method) continue;
    const std::vector<std::string> pattern = SplitRaw(candidate.pattern.substr(1), '/');
    if (pattern.size() != segments.size()) continue;
    std::string realm;
    // Collected afresh for each candidate, so a pattern that fails halfway leaves no parameters
    // behind.
    std::vector<std::string> values;
    bool same = true;
    for (std::size_t i = 0; i < pattern.size() && same; ++i) {
      if (pattern[i] == "{realm}") {
        realm = segments[i];
      } else if (pattern[i].size() > 1 && pattern[i].front() == '{') {
        values.push_back(segments[i]);
      } else {
        same = pattern[i] == segments[i];
      }
    }
    if (same) {
      route = &candidate;
      realm_name = realm;
      params = std::move(values);
      break;
    }
  }
  if (route == nullptr) Violation(request, "no such route", 404);
  matched = route;

  Call call(state_);
  call.params = std::move(params);
  call.base_url = options_.base_url;

  // Query: each name once, only the names the route knows, the client's e-mail pair exactly on
  // the routes that go through its request layer.
  if (!raw_query.empty()) {
    // Also split before decoding, so an encoded "&" or "=" remains part of its name or value.
    for (const std::string& piece : SplitRaw(raw_query, '&')) {
      if (piece.empty()) Violation(request, "empty query piece");
      // Only the first "=" separates: "a=b=c" is the name "a" with the value "b=c". A piece
      // without one is a name with an empty value.
      const std::size_t equals = piece.find('=');
      std::optional<std::string> name = PercentDecode(piece.substr(0, equals), true);
      std::optional<std::string> value =
          PercentDecode(equals == std::string::npos ? "" : piece.substr(equals + 1), true);
      if (!name || !value) Violation(request, "malformed escape in the query");
      // Compared after decoding, so "a" and "%61" are the same name.
      if (call.query.count(*name) > 0) Violation(request, "query pair " + *name + " repeated");
      call.query[*name] = *value;
    }
  }
  const bool account = route->access == Access::kAccount;
  for (const auto& [name, value] : call.query) {
    const bool known = std::find(route->required_query.begin(), route->required_query.end(),
                                 name) != route->required_query.end() ||
                       std::find(route->optional_query.begin(), route->optional_query.end(),
                                 name) != route->optional_query.end() ||
                       (account && name == "lumetra-ctl-email");
    if (!known) Violation(request, "unexpected query pair " + name);
  }
  for (const std::string& name : route->required_query) {
    if (!call.HasQuery(name)) Violation(request, "query pair " + name + " missing");
  }
  if (account && !call.HasQuery("lumetra-ctl-email")) {
    Violation(request, "query pair lumetra-ctl-email missing");
  }

  // Credentials.
  if (route->access == Access::kVersionCheck) {
    // On this path call.login stays empty, as no login is verified.
    if (request.get_header_value("apikey") != kVersionCheckKey) {
      options_.log("version check with an unknown key (set LUMETRACTL_VERSION_CHECK_KEY)");
      throw Reject{401, "Unauthorized"};
    }
  } else {
    if (request.get_header_value("Content-Type") != "application/json") {
      Violation(request, "Content-Type is not application/json");
    }
    if (request.get_header_value("User-Agent") != "lumetra-ctl") {
      Violation(request, "User-Agent is not lumetra-ctl");
    }
    std::optional<Login> login =
        VerifyLogin(request.get_header_value("Authorization"), request.get_header_value("apikey"));
    // Thrown directly rather than through Violation, so a refused login is not counted as a
    // contract violation.
    if (!login) throw Reject{401, "Unauthorized"};
    call.login = *login;
    // The login's e-mail comes from the verified token, so the query pair can only confirm it, not
    // choose another account.
    if (account && call.Query("lumetra-ctl-email") != call.login.email) {
      NotFound("User " + call.Query("lumetra-ctl-email") + " not found");
    }
  }

  // Body.
  if (route->takes_body) {
    // Stored documents are written back out recursively: keep their depth modest.
    if (NestingDepth(request.body) > 64) BadRequest("The body is nested too deeply");
    // With the last argument false the parser reports malformed or empty text as a discarded
    // value. An exception would end in Handle's 500 instead of a 400.
    call.body = Json::parse(request.body, nullptr, false);
    if (call.body.is_discarded()) BadRequest("Malformed JSON body");
    if (!call.body.is_object()) BadRequest("The body must be a JSON object");
  } else if (!request.body.empty() || request.has_header("Transfer-Encoding") ||
             (request.has_header("Content-Length") &&
              request.get_header_value("Content-Length") != "0")) {
    // "Content-Length: 0" is accepted, but a Transfer-Encoding header is refused even when the
    // body came out empty.
    Violation(request, "a body where none belongs");
  }

  // Realm lookup, Advance and handler are one step under this lock, so a handler must not lock the
  // state's mutex again.
  std::lock_guard<std::mutex> lock(state_.mutex());
  if (route->pattern.find("{realm}") != std::string::npos) {
    const bool allowed = std::find(call.login.realms.begin(), call.login.realms.end(),
                                   realm_name) != call.login.realms.end();
    call.realm = allowed ? state_.FindRealm(realm_name) : nullptr;
    // A realm the login may not use and one that does not exist get the same answer.
    if (call.realm == nullptr) NotFound("Realm " + realm_name + " not found");
    state_.Advance(*call.realm);
  }
  return route->handle(call);
}

}  // namespace lumetra::sim
