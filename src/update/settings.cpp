#include "update/settings.h"

#include <cstdlib>

#include "crypto/base64.h"
#include "util/strings.h"

namespace lumetra::update {
namespace {

constexpr const char* kDefaultInstallScriptUrl =
    "https://storage.googleapis.com/lumetra-release-test/releases/install.sh";

// The public half of the release signing key (the private half never leaves the release
// process).
constexpr unsigned char kReleasePublicKey[32] = {
    0xa1, 0xc9, 0x7a, 0x91, 0x0b, 0x13, 0x71, 0x9c, 0x72, 0x46, 0x4b, 0x96, 0x51, 0x4c, 0x45, 0x9c,
    0x91, 0x67, 0x3e, 0x6f, 0x82, 0xf3, 0x19, 0xf8, 0x85, 0x27, 0xd6, 0xd4, 0x31, 0xd5, 0xc4, 0x5b,
};

}  // namespace

std::string InstallScriptUrl() {
  const char* url = std::getenv("LUMETRACTL_UPDATE_URL");
  return (url != nullptr && *url != '\0') ? url : kDefaultInstallScriptUrl;
}

Result<std::string> ReleasePublicKey() {
#ifdef LUMETRACTL_TEST_HOOKS
  if (const char* key = std::getenv("LUMETRACTL_UPDATE_PUBLIC_KEY"); key != nullptr && *key) {
    crypto::Base64Decoded decoded = crypto::DecodeBase64(util::TrimSpace(key));
    if (!decoded.complete) return Error("the public key is not valid base64");
    return decoded.bytes;
  }
#endif
  return std::string(reinterpret_cast<const char*>(kReleasePublicKey), sizeof kReleasePublicKey);
}

}  // namespace lumetra::update
