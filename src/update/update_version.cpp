#include "update/update_version.h"

#include <ctime>
#include <ostream>
#include <string>

#include "app/run_ended.h"
#include "update/download.h"
#include "update/run_script.h"
#include "update/settings.h"
#include "update/signature.h"
#include "util/files.h"
#include "util/local_time.h"
#include "util/process.h"

namespace lumetra::update {
namespace {

constexpr DownloadLimit kScriptLimit{"the script", 4 * 1024 * 1024, "4 MiB"};
// The signature is 88 characters of base64; a little white space around them is allowed.
constexpr DownloadLimit kSignatureLimit{"the signature", 1024, "1 KiB"};

// "2024/05/17 09:03:41 message" in local time, on standard error.
void LogLine(Context& ctx, const std::string& message) {
  std::time_t now = std::chrono::system_clock::to_time_t(ctx.now());
  std::tm local{};
  util::ToLocalTime(now, local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &local);
  ctx.err << stamp << message << "\n";
  ctx.err.flush();
}

[[noreturn]] void Fail(Context& ctx, const std::string& message) {
  LogLine(ctx, message);
  EndRun(1);
}

std::string Describe(const Result<util::ChildExit>& run) {
  return run ? run->Describe() : run.error().message();
}

}  // namespace

void UpdateVersion(Context& ctx) {
  // Without the key nothing downloaded could be checked: stop before fetching anything.
  const Settings& settings = ctx.settings;
  Result<std::string> key = ReleasePublicKey(settings);
  if (!key) Fail(ctx, "Cannot update: " + key.error().message());

  if (!util::FindOnPath("curl", settings.search_path, settings.program_extensions))
    EndWith(ctx, "The curl command is not available.", 0);
  ctx.out << "Downloading and running the update script...\n\n";
  ctx.out.flush();

  // Everything written goes into a directory of our own, removed with its content however the
  // run ends: no other user can replace a file there between its check and its use.
  util::TemporaryDirectory scratch(
      util::TemporaryPattern(settings.temporary_dir, "lumetractl-update-"));
  if (MaybeError failed = scratch.Create()) {
    Fail(ctx, "Error downloading update script: " + failed->message());
  }

  const std::string& url = settings.update_url;
  Result<std::string> script =
      Download(settings, url, scratch.File("script.download"), kScriptLimit);
  if (!script) Fail(ctx, "Error downloading update script: " + script.error().message());

  Result<std::string> signature =
      Download(settings, url + ".sig", scratch.File("signature.download"), kSignatureLimit);
  if (!signature) {
    Fail(ctx, "Error verifying update script: cannot download the signature: " +
                  signature.error().message());
  }
  if (MaybeError rejected = VerifyInstallScript(*script, *signature, *key)) {
    Fail(ctx, "Error verifying update script: " + rejected->message());
  }

  // bash gets the bytes that were verified, from a file made for it, never a download.
  const std::string verified = scratch.File("install.sh");
  if (MaybeError failed = util::WriteNewFile(verified, *script)) {
    Fail(ctx, "Error running update script: " + failed->message());
  }

  Result<util::ChildExit> run = RunInstallScript(ctx, verified);
  if (!run || !run->success()) Fail(ctx, "Error running update script: " + Describe(run));
  ctx.out << "Lumetractl has been updated successfully\n";
}

}  // namespace lumetra::update
