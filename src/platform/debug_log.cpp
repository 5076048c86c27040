#include "platform/debug_log.h"

#include <chrono>
#include <cstdio>
#include <ostream>

#include "util/strings.h"

namespace lumetra::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kRedacted = "[redacted]";
constexpr std::size_t kBodyShown = 4096;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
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

// User information of every "scheme://user:password@host" in the text.
std::string MaskUserInfo(std::string_view text) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t scheme = text.find("://"); scheme != std::string_view::npos;
       scheme = text.find("://", from)) {
    std::size_t start = scheme + 3;
    std::size_t end = text.find_first_of("/?#\"' \t\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::size_t at = text.substr(start, end - start).rfind('@');
    out.append(text.substr(from, start - from));
    if (at != std::string_view::npos) {
      out.append(kRedacted);
      start += at;  // keeps the "@"
    }
    from = start;
  }
  out.append(text.substr(from));
  return out;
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

void WriteHeaders(std::ostream& log, std::string_view title, const HttpResponse::Headers& headers) {
  log << title << " headers:\n";
  for (const auto& [name, value] : headers) {
    log << "  " << Visible(name) << ": "
        << (IsSecretName(name) ? std::string(kRedacted) : Visible(MaskUserInfo(value))) << "\n";
  }
}

void WriteBody(std::ostream& log, std::string_view title, std::string_view body) {
  if (body.empty()) {
    log << title << " body: empty\n";
    return;
  }
  std::string shown = RedactJson(body);
  log << title << " body (" << body.size() << " bytes";
  if (shown.size() > kBodyShown) {
    shown.resize(kBodyShown);
    log << ", the first " << kBodyShown << " shown";
  }
  log << "):\n";
  for (const std::string& line : util::Split(Visible(shown), "\n")) log << "  " << line << "\n";
}

void WriteRequest(std::ostream& log, const HttpRequest& request) {
  log << "--- " << Visible(request.method) << " " << Visible(RedactUrl(request.url)) << "\n";
  WriteHeaders(log, "request", request.headers);
  WriteBody(log, "request", request.body);
}

void WriteOutcome(std::ostream& log, const Result<HttpResponse>& response, Clock::duration took) {
  long long millis = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
  if (!response) {
    log << "failed after " << millis << " ms: " << Visible(MaskUserInfo(response.error().message()))
        << "\n";
    return;
  }
  log << "status " << response->status << " after " << millis << " ms\n";
  WriteHeaders(log, "response", response->headers);
  WriteBody(log, "response", response->body);
}

class DebugLogTransport : public HttpTransport {
 public:
  DebugLogTransport(std::unique_ptr<HttpTransport> inner, std::ostream& log)
      : inner_(std::move(inner)), log_(log) {}

  Result<HttpResponse> Send(const HttpRequest& request) override {
    Clock::time_point started = Clock::now();
    Result<HttpResponse> response = inner_->Send(request);
    WriteRequest(log_, request);
    WriteOutcome(log_, response, Clock::now() - started);
    log_.flush();
    return response;
  }

  std::optional<Result<HttpResponse>> SendGated(const HttpRequest& gate, const Gate& allows,
                                                const HttpRequest& request) override {
    Clock::time_point started = Clock::now();
    Clock::time_point allowed_at = started;
    auto logged = [&](const Result<HttpResponse>& answer) {
      WriteRequest(log_, gate);
      WriteOutcome(log_, answer, Clock::now() - started);
      log_.flush();
      allowed_at = Clock::now();
      return allows(answer);
    };
    std::optional<Result<HttpResponse>> response = inner_->SendGated(gate, logged, request);
    WriteRequest(log_, request);
    if (response) {
      WriteOutcome(log_, *response, Clock::now() - allowed_at);
    } else {
      log_ << "not sent: the answer above stopped it\n";
    }
    log_.flush();
    return response;
  }

 private:
  std::unique_ptr<HttpTransport> inner_;
  std::ostream& log_;
};

}  // namespace

std::unique_ptr<HttpTransport> WithDebugLog(std::unique_ptr<HttpTransport> inner,
                                            std::ostream& log) {
  return std::make_unique<DebugLogTransport>(std::move(inner), log);
}

bool IsSecretName(std::string_view name) {
  const std::string lower = util::ToLower(name);
  for (std::string_view word : {"token", "key", "secret", "password", "authorization", "jwt"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

std::string RedactUrl(std::string_view url) {
  std::string masked = MaskUserInfo(url);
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
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '"') {
      out += text[i++];
      continue;
    }
    std::size_t end = StringEnd(text, i);
    std::string_view name = text.substr(i, end - i);
    out.append(name);
    i = end;
    std::size_t colon = i;
    while (colon < text.size() && IsSpace(text[colon])) ++colon;
    if (colon >= text.size() || text[colon] != ':' || !IsSecretName(name)) continue;
    std::size_t value = colon + 1;
    while (value < text.size() && IsSpace(text[value])) ++value;
    out.append(text.substr(i, value - i));
    out += "\"";
    out.append(kRedacted);
    out += "\"";
    i = ValueEnd(text, value);
  }
  return out;
}

}  // namespace lumetra::platform
