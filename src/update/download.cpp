#include "update/download.h"

#include <chrono>
#include <vector>

#include "util/files.h"
#include "util/process.h"
#include "util/strings.h"

namespace lumetra::update {
namespace {

// curl's exit statuses that have words of their own.
constexpr int kCurlHttpError = 22;  // --fail: a status of 400 or more
constexpr int kCurlTimedOut = 28;
constexpr int kCurlFileTooLarge = 63;

// 300000 ms as "300", 1250 ms as "1.25": the way curl's --max-time and the messages write it.
std::string Seconds(std::chrono::milliseconds time) {
  std::string text = std::to_string(time.count() / 1000);
  if (const long long millis = time.count() % 1000; millis != 0) {
    std::string fraction = std::to_string(1000 + millis).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text;
}

// The HTTP status that curl's --write-out "%{http_code}" printed, or "" when it printed none.
std::string StatusOf(const util::ChildExit& exit) {
  std::string status = util::TrimSpace(exit.output);
  if (status.size() != 3) return "";
  for (char c : status) {
    if (c < '0' || c > '9') return "";
  }
  return status == "000" ? "" : status;
}

Error TooLarge(const DownloadLimit& limit) {
  return Error(std::string(limit.what) + " is larger than " + std::string(limit.max_words));
}

MaybeError CurlFailure(const util::ChildExit& exit, const DownloadLimit& limit,
                       std::chrono::milliseconds time_limit) {
  const std::string status = StatusOf(exit);
  if (exit.success()) {
    if (status == "200") return std::nullopt;
    return Error(status.empty() ? "the server answered with no status"
                                : "the server answered with status " + status);
  }
  if (exit.signal != 0) return Error(exit.Describe());
  switch (exit.code) {
    case kCurlHttpError:
      return Error(status.empty() ? "the server answered with an error status"
                                  : "the server answered with status " + status);
    case kCurlTimedOut:
      return Error("curl ran out of time (" + Seconds(time_limit) + " s)");
    case kCurlFileTooLarge:
      return TooLarge(limit);
    default:
      return Error(exit.Describe());
  }
}

}  // namespace

Result<std::string> Download(const Settings& settings, const std::string& url,
                             const std::string& file, const DownloadLimit& limit) {
  const std::chrono::milliseconds time_limit = settings.DownloadTimeLimit();
  const std::vector<std::string> args = {
      "-q",  // first, or curl reads the user's .curlrc, which may add any option
      "-s",  // no progress meter
      "-f",  // a status of 400 or more fails, and its page is not written
      "--proto",
      "=http,https",  // no file://, scp:// or other protocol
      "--max-time",
      Seconds(time_limit),  // the connection included
      "--max-filesize",
      std::to_string(limit.max_bytes),  // checked against the announced length
      "--write-out",
      "%{http_code}",  // the status, on standard output
      "-o",
      file,
      "--url",
      url,
  };
  Result<util::ChildExit> fetched =
      util::RunProgram("curl", args, util::ChildOutput::kCaptureOutput, settings.search_path,
                       settings.program_extensions);
  if (!fetched) return fetched.error();
  if (MaybeError failure = CurlFailure(*fetched, limit, time_limit)) return *failure;

  // Some versions of curl write no file for an empty answer.
  if (util::IsMissing(file)) return std::string();
  // --max-filesize trusts the announced length: an answer without one is only measured here.
  Result<std::string> content = util::ReadRegularFileUpTo(file, limit.max_bytes + 1);
  if (!content) return content.error();
  if (content->size() > limit.max_bytes) return TooLarge(limit);
  return content;
}

}  // namespace lumetra::update
