#include "update/update_version.h"

#include <ctime>
#include <ostream>
#include <string>

#include "update/settings.h"
#include "update/signature.h"
#include "util/process.h"
#include "util/run_ended.h"

namespace lumetra::update {
namespace {

constexpr const char* kScriptFile = "install.sh";

// "2024/05/17 09:03:41 message" in local time, on standard error.
void LogLine(Context& ctx, const std::string& message) {
  std::time_t now = std::chrono::system_clock::to_time_t(ctx.now());
  std::tm local{};
  localtime_r(&now, &local);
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
  Result<std::string> key = ReleasePublicKey();
  if (!key) Fail(ctx, "Cannot update: " + key.error().message());

  if (!util::FindOnPath("curl")) EndWith(ctx, "The curl command is not available.", 0);
  ctx.out << "Downloading and running the update script...\n\n";
  ctx.out.flush();

  const std::string url = InstallScriptUrl();
  Result<util::ChildExit> download =
      util::RunProgram("curl", {"-s", url, "-o", kScriptFile}, util::ChildOutput::kDiscard);
  if (!download || !download->success()) {
    Fail(ctx, "Error downloading update script: " + Describe(download));
  }

  if (MaybeError rejected = VerifyInstallScript(kScriptFile, url, *key)) {
    Fail(ctx, "Error verifying update script: " + rejected->message());
  }

  ctx.out << "Running the update script...\n\n";
  ctx.out.flush();  // the script writes to the same streams
  Result<util::ChildExit> script =
      util::RunProgram("bash", {kScriptFile}, util::ChildOutput::kPassThrough);
  if (!script || !script->success()) {
    Fail(ctx, "Error running update script: " + Describe(script));
  }
  ctx.out << "Lumetractl has been updated successfully\n";
}

}  // namespace lumetra::update
