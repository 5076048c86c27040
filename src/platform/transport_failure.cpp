/*
 * Holds the wording and the header checks that the system transports share, so that a failure
 * reads the same on each platform. CheckHeaders belongs before sending, and the two error builders
 * serve for what goes wrong afterwards.
 */
#include "platform/transport_failure.h"

#include <string>

#include "util/redact.h"
#include "util/strings.h"

namespace lumetra::platform {
namespace {

bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

bool HoldsNul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

// "256 MiB", "64 KiB", "1000 bytes".
std::string SizeText(std::uint64_t bytes) {
  constexpr std::uint64_t kKiB = 1024, kMiB = kKiB * 1024;
  // A larger unit is used only when it divides evenly: 268435456 gives "256 MiB", 1049600 gives
  // "1025 KiB" and 1536 stays "1536 bytes". The lower bound keeps 0, which divides evenly too, at
  // "0 bytes".
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

Error TransportFailure(const HttpRequest& request, std::string_view description, ErrorKind kind) {
  return Error(request.method + " " + util::Quote(util::RedactPassword(request.url)) + ": " +
                   std::string(description),
               kind);
}

Error AnswerTooLarge(std::uint64_t limit) {
  return Error("the platform's answer is larger than " + SizeText(limit));
}

MaybeError CheckHeaders(const HttpRequest& request) {
  for (const auto& [name, value] : request.headers) {
    // The name is checked before the value because the messages about the value print the name
    // unquoted; by then it holds no line break or NUL.
    if (name.empty() || name.find(':') != std::string::npos || HoldsLineBreak(name) ||
        HoldsNul(name)) {
      return Error("cannot send the request: invalid header name " + util::Quote(name));
    }
    if (HoldsNul(value)) {
      return Error("cannot send the request: the value of the " + name +
                   " header holds a NUL character");
    }
    if (HoldsLineBreak(value)) {
      return Error("cannot send the request: the value of the " + name +
                   " header holds a line break");
    }
  }
  return std::nullopt;
}

}  // namespace lumetra::platform
