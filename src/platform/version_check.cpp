/*
 * Asks the platform whether this program version is deprecated and reduces the answer to a yes or
 * no. Building the request and judging the answer are separate functions without network access;
 * CheckVersion joins them through the context's transport.
 */
#include "platform/version_check.h"

#include "json/decode.h"
#include "platform/request.h"
#include "util/url_encoding.h"
#include "util/version.h"

namespace lumetra::platform {
namespace {

// The version check's answer; other members are ignored.
struct Analysis {
  static constexpr const char* kTypeName = "Analysis";
  bool has_analysis = false;
  template <class Visitor, class Self>
  static void Members(Visitor& visitor, Self& self) {
    visitor.Field("hasAnalysis", self.has_analysis);
  }
};

}  // namespace

HttpRequest VersionCheckRequest(const Settings& settings) {
  HttpRequest request;
  request.method = "GET";
  request.url = util::ComposeUrl(
      settings.api_host,
      {"pipeline", "lumetra", "v1", "design", "lumetractl", "versions", kProgramVersion, "check"},
      {});
  request.headers = {{"apikey", settings.version_check_key}};
  request.timeout = settings.VersionCheckTimeLimit();
  return request;
}

bool ReportsDeprecation(const Result<HttpResponse>& answer) {
  // The result is tested first because the status may be read only when an answer arrived.
  if (!answer || answer->status != 200) return false;
  Analysis analysis;
  // A decoding error comes back as a true value and overrides whatever was already stored; a body
  // without the member keeps the default, false.
  if (json::DecodeRecordPartial(answer->body, Analysis::kTypeName, analysis)) return false;
  return analysis.has_analysis;
}

bool CheckVersion(Context& ctx) {
  return ReportsDeprecation(ctx.http().Send(VersionCheckRequest(ctx.settings)));
}

}  // namespace lumetra::platform
