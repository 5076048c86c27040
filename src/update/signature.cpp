#include "update/signature.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "crypto/base64.h"
#include "crypto/ed25519.h"
#include "util/process.h"
#include "util/strings.h"

namespace lumetra::update {
namespace {

// A file in the system's temporary directory, removed when this goes out of scope.
class ScratchFile {
 public:
  ScratchFile() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr && *dir ? dir : "/tmp") + "/lumetractl-update-XXXXXX";
    int fd = mkstemp(path_.data());
    if (fd < 0) {
      error_ = errno;
      path_.clear();
    } else {
      close(fd);
    }
  }
  ~ScratchFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  bool ok() const { return !path_.empty(); }
  int error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int error_ = 0;
};

Result<std::string> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::string reason = std::strerror(errno);
    return Error("open " + path + ": " + util::ToLower(reason.substr(0, 1)) + reason.substr(1));
  }
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Error("read " + path + ": cannot read the file");
  return content;
}

}  // namespace

MaybeError VerifyInstallScript(const std::string& script_path, const std::string& script_url,
                               const std::string& public_key) {
  ScratchFile signature_file;
  if (!signature_file.ok()) {
    return Error(std::string("cannot create a temporary file: ") +
                 std::strerror(signature_file.error()));
  }
  Result<util::ChildExit> fetched =
      util::RunProgram("curl", {"-s", "-f", script_url + ".sig", "-o", signature_file.path()},
                       util::ChildOutput::kDiscard);
  if (!fetched) return Error::Wrap("cannot download the signature: ", fetched.error());
  if (!fetched->success()) {
    return Error("cannot download the signature: " + fetched->Describe());
  }
  Result<std::string> signature_text = ReadBytes(signature_file.path());
  if (!signature_text) return Error::Wrap("cannot read the signature: ", signature_text.error());

  std::string trimmed = util::TrimSpace(*signature_text);
  if (trimmed.empty()) return Error("the signature is empty");
  crypto::Base64Decoded signature = crypto::DecodeBase64(trimmed);
  if (!signature.complete) return Error("the signature is not valid base64");

  Result<std::string> script = ReadBytes(script_path);
  if (!script) return script.error();
  return crypto::VerifyEd25519(public_key, *script, signature.bytes);
}

}  // namespace lumetra::update
