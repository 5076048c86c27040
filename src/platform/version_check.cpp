#include "json/decode.h"
#include "platform/request.h"
#include "platform/settings.h"
#include "util/url_encoding.h"
#include "util/version.h"

namespace lumetra::platform {
namespace {

// The version check's answer; other members are ignored.
struct Analysis {
  static constexpr const char* kTypeName = "Analysis";
  bool has_analysis = false;
  void Decode(json::RecordReader& reader) { reader.Field("hasAnalysis", has_analysis); }
};

}  // namespace

bool CheckVersion(Context& ctx) {
  HttpRequest request;
  request.method = "GET";
  request.url = util::ComposeUrl(
      ApiHost(),
      {"pipeline", "lumetra", "v1", "design", "lumetractl", "versions", kProgramVersion, "check"},
      {});
  request.headers = {{"apikey", VersionCheckKey()}};
  request.timeout = VersionCheckTimeLimit();

  Result<HttpResponse> response = ctx.http().Send(request);
  if (!response || response->status != 200) return false;
  Analysis analysis;
  if (json::DecodeRecordPartial(response->body, Analysis::kTypeName, analysis)) return false;
  return analysis.has_analysis;
}

}  // namespace lumetra::platform
