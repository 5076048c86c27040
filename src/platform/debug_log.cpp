#include "platform/debug_log.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <utility>

#include "json/parse.h"
#include "util/redact.h"
#include "util/strings.h"
#include "util/url_encoding.h"

namespace lumetra::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kRedacted = "[redacted]";
constexpr std::size_t kBodyShown = 4096;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-' || c == '.';
}

// The index just past the JSON string that starts with the quote at `start` (or the end).
std::size_t StringEnd(std::string_view text, std::size_t start) {
  for (std::size_t i = start + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return text.size();
}

// The index just past the JSON value that starts at `start`: a string, a bracketed object or
// array (strings inside skipped), or a scalar running up to the next delimiter.
std::size_t ValueEnd(std::string_view text, std::size_t start) {
  if (start >= text.size()) return start;
  if (text[start] == '"') return StringEnd(text, start);
  if (text[start] == '{' || text[start] == '[') {
    int depth = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
      char c = text[i];
      if (c == '"') {
        i = StringEnd(text, i) - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return i + 1;
      }
    }
    return text.size();
  }
  std::size_t i = start;
  while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ']' &&
         !IsSpace(text[i])) {
    ++i;
  }
  return i;
}

// The text between the quotes of a JSON string token as it reads, escapes decoded ("api\u006bey"
// is "apikey"); the raw text between them when the token is cut off or not valid JSON.
std::string Unquoted(std::string_view token) {
  std::string_view raw = token.substr(1);
  if (raw.ends_with('"')) raw.remove_suffix(1);
  if (raw.find('\\') == std::string_view::npos) return std::string(raw);
  Result<json::Json> decoded = json::Parse(token);
  if (!decoded || !decoded->is_string()) return std::string(raw);
  return decoded->get<std::string>();
}

// Calls `found(begin, end)` with the bounds of the value of every member of the (possibly cut
// off, possibly not JSON) text whose name IsSecretName, in order. Such a value is skipped whole,
// unless `inside` asks for the secret members within objects and arrays too.
template <class Found>
void ForEachSecretMember(std::string_view text, bool inside, Found found) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '"') {
      ++i;
      continue;
    }
    const std::size_t name_start = i;
    i = StringEnd(text, i);
    std::size_t colon = i;
    while (colon < text.size() && IsSpace(text[colon])) ++colon;
    if (colon >= text.size() || text[colon] != ':') continue;
    if (!IsSecretName(Unquoted(text.substr(name_start, i - name_start)))) continue;
    std::size_t value = colon + 1;
    while (value < text.size() && IsSpace(text[value])) ++value;
    const std::size_t value_end = ValueEnd(text, value);
    found(value, value_end);
    const bool nested = value < text.size() && (text[value] == '{' || text[value] == '[');
    i = inside && nested ? value + 1 : value_end;
  }
}

// The bounds of the user information of a URL: what comes before the last "@" of its authority,
// which runs from the "://" to the first "/", "?" or "#", whatever characters it holds.
std::optional<std::pair<std::size_t, std::size_t>> UserInfoOf(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos || scheme > url.find_first_of("/?#")) return std::nullopt;
  const std::size_t start = scheme + 3;
  std::size_t end = url.find_first_of("/?#", start);
  if (end == std::string_view::npos) end = url.size();
  const std::size_t at = url.substr(start, end - start).rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  return std::make_pair(start, start + at);
}

// User information of every "scheme://user:password@host" in a text (a message, a header, a
// body), whatever characters it holds. A URL that follows a quote ends at the same quote (not at
// one escaped by a backslash); any other at white space. Its authority ends at the first "/",
// "?" or "#", and the user information is what comes before the authority's last "@".
std::string MaskUserInfo(std::string_view text) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t scheme = text.find("://"); scheme != std::string_view::npos;
       scheme = text.find("://", from)) {
    std::size_t begin = scheme;
    while (begin > 0 && IsSchemeChar(text[begin - 1])) --begin;
    const char before = begin > 0 ? text[begin - 1] : '\0';
    const char quote = before == '"' || before == '\'' ? before : '\0';
    const std::size_t start = scheme + 3;
    std::size_t end = start;
    while (end < text.size() && text[end] != '/' && text[end] != '?' && text[end] != '#') {
      if (quote == '\0' ? IsSpace(text[end]) : text[end] == quote) break;
      if (quote != '\0' && text[end] == '\\') ++end;
      ++end;
    }
    end = std::min(end, text.size());
    const std::size_t at = text.substr(start, end - start).rfind('@');
    out.append(text.substr(from, start - from));
    from = start;
    if (at != std::string_view::npos) {
      out.append(kRedacted);
      from += at;  // keeps the "@"
    }
  }
  out.append(text.substr(from));
  return out;
}

// Keeps a secret value in the forms it may come back in: as it is, escaped inside a quoted
// (JSON) string, and encoded in a URL.
void AddSecret(util::SecretLiterals& secrets, std::string_view value) {
  secrets.Add(value);
  const std::string quoted = util::Quote(value);
  secrets.Add(std::string_view(quoted).substr(1, quoted.size() - 2));
  secrets.Add(util::EncodeQueryComponent(value));
}

// The secrets a request sends: the values of its secret-named headers (and the credentials after
// an authorization scheme such as "Bearer"), the user information of its URL and the values of
// its secret-named query pairs, and the string values of the secret-named members of its body.
void LearnSecrets(const HttpRequest& request, util::SecretLiterals& secrets) {
  for (const auto& [name, value] : request.headers) {
    if (!IsSecretName(name)) continue;
    AddSecret(secrets, value);
    const std::size_t space = value.find(' ');
    if (space != std::string::npos) AddSecret(secrets, util::TrimSpace(value.substr(space + 1)));
  }
  const std::string_view url = request.url;
  if (auto user_info = UserInfoOf(url)) {
    const std::string_view user =
        url.substr(user_info->first, user_info->second - user_info->first);
    AddSecret(secrets, user);
    const std::size_t colon = user.find(':');
    if (colon != std::string_view::npos) AddSecret(secrets, user.substr(colon + 1));
  }
  const std::size_t question = url.find('?');
  if (question != std::string_view::npos) {
    const std::string_view query = url.substr(question + 1, url.find('#') - question - 1);
    for (const std::string& pair : util::Split(query, "&")) {
      const std::size_t equals = pair.find('=');
      if (equals != std::string::npos && IsSecretName(pair.substr(0, equals))) {
        AddSecret(secrets, std::string_view(pair).substr(equals + 1));
      }
    }
  }
  const std::string_view body = request.body;
  ForEachSecretMember(body, true, [&](std::size_t begin, std::size_t end) {
    if (begin >= end || body[begin] != '"') return;
    const std::string_view token = body.substr(begin, end - begin);
    std::string_view raw = token.substr(1);
    if (raw.ends_with('"')) raw.remove_suffix(1);
    AddSecret(secrets, raw);
    AddSecret(secrets, Unquoted(token));
  });
}

// Control characters (line breaks and tabs aside) shown as \xNN, never sent to the terminal.
std::string Visible(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A text of the exchange as the log shows it: user information and the run's secrets hidden,
// control characters made visible.
std::string Shown(std::string_view text, const util::SecretLiterals& secrets) {
  return Visible(secrets.Hide(MaskUserInfo(text), kRedacted));
}

void WriteHeaders(std::ostream& log, std::string_view title, const HttpResponse::Headers& headers,
                  const util::SecretLiterals& secrets) {
  log << title << " headers:\n";
  for (const auto& [name, value] : headers) {
    log << "  " << Visible(name) << ": "
        << (IsSecretName(name) ? std::string(kRedacted) : Shown(value, secrets)) << "\n";
  }
}

void WriteBody(std::ostream& log, std::string_view title, std::string_view body,
               const util::SecretLiterals& secrets) {
  if (body.empty()) {
    log << title << " body: empty\n";
    return;
  }
  // Hidden before the cut, so that no part of a secret across it is shown.
  std::string shown = secrets.Hide(RedactJson(body), kRedacted);
  log << title << " body (" << body.size() << " bytes";
  if (shown.size() > kBodyShown) {
    shown.resize(kBodyShown);
    log << ", the first " << kBodyShown << " shown";
  }
  log << "):\n";
  for (const std::string& line : util::Split(Visible(shown), "\n")) log << "  " << line << "\n";
}

void WriteRequest(std::ostream& log, const HttpRequest& request,
                  const util::SecretLiterals& secrets) {
  log << "--- " << Visible(request.method) << " "
      << Visible(secrets.Hide(RedactUrl(request.url), kRedacted)) << "\n";
  WriteHeaders(log, "request", request.headers, secrets);
  WriteBody(log, "request", request.body, secrets);
}

void WriteOutcome(std::ostream& log, const Result<HttpResponse>& response, Clock::duration took,
                  const util::SecretLiterals& secrets) {
  long long millis = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
  if (!response) {
    log << "failed after " << millis << " ms: " << Shown(response.error().message(), secrets)
        << "\n";
    return;
  }
  log << "status " << response->status << " after " << millis << " ms\n";
  WriteHeaders(log, "response", response->headers, secrets);
  WriteBody(log, "response", response->body, secrets);
}

// Besides hiding secrets by name, the log hides every secret the run has sent so far wherever
// it comes back (an error body that echoes the request, a value under a harmless name).
class DebugLogTransport : public HttpTransport {
 public:
  DebugLogTransport(std::unique_ptr<HttpTransport> inner, std::ostream& log)
      : inner_(std::move(inner)), log_(log) {}

  Result<HttpResponse> Send(const HttpRequest& request) override {
    LearnSecrets(request, secrets_);
    Clock::time_point started = Clock::now();
    Result<HttpResponse> response = inner_->Send(request);
    WriteRequest(log_, request, secrets_);
    WriteOutcome(log_, response, Clock::now() - started, secrets_);
    log_.flush();
    return response;
  }

  std::optional<Result<HttpResponse>> SendGated(const HttpRequest& gate, const Gate& allows,
                                                const HttpRequest& request) override {
    LearnSecrets(gate, secrets_);
    LearnSecrets(request, secrets_);
    Clock::time_point started = Clock::now();
    Clock::time_point allowed_at = started;
    auto logged = [&](const Result<HttpResponse>& answer) {
      WriteRequest(log_, gate, secrets_);
      WriteOutcome(log_, answer, Clock::now() - started, secrets_);
      log_.flush();
      allowed_at = Clock::now();
      return allows(answer);
    };
    std::optional<Result<HttpResponse>> response = inner_->SendGated(gate, logged, request);
    WriteRequest(log_, request, secrets_);
    if (response) {
      WriteOutcome(log_, *response, Clock::now() - allowed_at, secrets_);
    } else {
      log_ << "not sent: the answer above stopped it\n";
    }
    log_.flush();
    return response;
  }

 private:
  std::unique_ptr<HttpTransport> inner_;
  std::ostream& log_;
  util::SecretLiterals secrets_;  // every secret sent so far in the run
};

}  // namespace

std::unique_ptr<HttpTransport> WithDebugLog(std::unique_ptr<HttpTransport> inner,
                                            std::ostream& log) {
  return std::make_unique<DebugLogTransport>(std::move(inner), log);
}

bool IsSecretName(std::string_view name) {
  const std::string lower = util::ToLower(name);
  for (std::string_view word : {"token", "key", "secret", "password", "passwd", "passphrase",
                                "authorization", "jwt", "cookie", "session", "credential"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

std::string RedactUrl(std::string_view url) {
  std::string masked(url);
  if (auto user_info = UserInfoOf(url)) {
    masked.replace(user_info->first, user_info->second - user_info->first, kRedacted);
  }
  std::size_t question = masked.find('?');
  if (question == std::string::npos) return masked;
  std::size_t hash = masked.find('#', question);
  std::string_view query = std::string_view(masked).substr(question + 1, hash - question - 1);
  std::string out = masked.substr(0, question + 1);
  bool first = true;
  for (const std::string& pair : util::Split(query, "&")) {
    if (!first) out += '&';
    first = false;
    std::size_t equals = pair.find('=');
    if (equals != std::string::npos && IsSecretName(pair.substr(0, equals))) {
      out += pair.substr(0, equals + 1) + std::string(kRedacted);
    } else {
      out += pair;
    }
  }
  if (hash != std::string::npos) out += masked.substr(hash);
  return out;
}

std::string RedactJson(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t kept = 0;
  ForEachSecretMember(text, false, [&](std::size_t begin, std::size_t end) {
    out.append(text.substr(kept, begin - kept));
    out += '"';
    out.append(kRedacted);
    out += '"';
    kept = end;
  });
  out.append(text.substr(kept));
  return out;
}

}  // namespace lumetra::platform
