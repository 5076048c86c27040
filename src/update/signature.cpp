#include "update/signature.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "crypto/base64.h"
#include "crypto/ed25519.h"
#include "util/files.h"
#include "util/process.h"
#include "util/strings.h"

namespace lumetra::update {
namespace {

// A file in the system's temporary directory for the downloaded signature.
std::string ScratchPattern() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && *dir ? dir : "/tmp") + "/lumetractl-update-XXXXXX";
}

}  // namespace

MaybeError VerifyInstallScript(const std::string& script_path, const std::string& script_url,
                               const std::string& public_key) {
  util::TemporaryFile signature_file(ScratchPattern());
  if (!signature_file.Create()) {
    return Error(std::string("cannot create a temporary file: ") + std::strerror(errno));
  }
  signature_file.Close();
  Result<util::ChildExit> fetched =
      util::RunProgram("curl", {"-s", "-f", script_url + ".sig", "-o", signature_file.path()},
                       util::ChildOutput::kDiscard);
  if (!fetched) return Error::Wrap("cannot download the signature: ", fetched.error());
  if (!fetched->success()) {
    return Error("cannot download the signature: " + fetched->Describe());
  }
  Result<std::string> signature_text = util::ReadRegularFile(signature_file.path());
  if (!signature_text) return Error::Wrap("cannot read the signature: ", signature_text.error());

  std::string trimmed = util::TrimSpace(*signature_text);
  if (trimmed.empty()) return Error("the signature is empty");
  crypto::Base64Decoded signature = crypto::DecodeBase64(trimmed);
  if (!signature.complete) return Error("the signature is not valid base64");

  Result<std::string> script = util::ReadRegularFile(script_path);
  if (!script) return script.error();
  return crypto::VerifyEd25519(public_key, *script, signature.bytes);
}

}  // namespace lumetra::update
