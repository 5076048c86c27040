#include "update/settings.h"

#include <cstdlib>

#include "crypto/base64.h"
#include "update/release_key.h"
#include "util/strings.h"
#include "util/time_limits.h"

namespace lumetra::update {
namespace {

constexpr const char* kDefaultInstallScriptUrl =
    "https://storage.googleapis.com/lumetra-release-test/releases/install.sh";

constexpr std::size_t kKeySize = 32;

Result<std::string> DecodeKey(std::string_view text) {
  crypto::Base64Decoded decoded = crypto::DecodeBase64(util::TrimSpace(text));
  if (!decoded.complete) return Error("the public key is not valid base64");
  if (decoded.bytes.size() != kKeySize) {
    return Error("the public key is " + std::to_string(decoded.bytes.size()) +
                 " bytes long, not 32");
  }
  return decoded.bytes;
}

}  // namespace

std::string InstallScriptUrl() {
  const char* url = std::getenv("LUMETRACTL_UPDATE_URL");
  return (url != nullptr && *url != '\0') ? url : kDefaultInstallScriptUrl;
}

std::chrono::milliseconds DownloadTimeLimit() {
  return util::TestMillis("LUMETRACTL_TEST_TIMEOUT_MS").value_or(std::chrono::seconds(300));
}

Result<std::string> ReleasePublicKey() {
#ifdef LUMETRACTL_TEST_HOOKS
  if (const char* key = std::getenv("LUMETRACTL_UPDATE_PUBLIC_KEY"); key != nullptr && *key) {
    return DecodeKey(key);
  }
#endif
  if (*kBuiltInReleaseKey == '\0') {
    return Error("this build has no release key and cannot verify updates");
  }
  return DecodeKey(kBuiltInReleaseKey);
}

}  // namespace lumetra::update
