// The encrypted-import decoder: base64, the AES-GCM open and the decode of the decrypted
// configuration, up to the account written. Damaged wrappers, payloads and keys give messages,
// never a crash, and no message shows the decrypted token.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "accounts/import.h"
#include "app/run_ended.h"
#include "config/store.h"
#include "crypto/base64.h"
#include "fuzz_input.h"
#include "scratch_files.h"
#include "support/encrypted_config.h"
#include "util/http.h"

namespace {

using lumetra::fuzz::FuzzInput;
using lumetra::fuzz::WriteFile;
namespace config = lumetra::config;
namespace accounts = lumetra::accounts;

// The seeds' tokens start like a real token; mutated payloads keep the marker.
constexpr std::string_view kTokenMarker = "eyJ";

// Answers the realm discovery with one realm.
class OneRealmTransport : public lumetra::HttpTransport {
 public:
  lumetra::Result<lumetra::HttpResponse> Send(const lumetra::HttpRequest&) override {
    return lumetra::HttpResponse{200, R"([{"name":"realm-a"}])"};
  }
};

struct State {
  std::string dir;  // configuration directory, ending with "/"
  std::string import_path;
  testsupport::ConfigKeys keys;
};

State& Shared() {
  static State state;
  return state;
}

bool ShowsToken(std::string_view text) {
  return lumetra::fuzz::Checks("secrets") && text.find(kTokenMarker) != std::string_view::npos;
}

// Imports the file at the shared path as `set config` does; the run may end early.
void Import(std::string_view secret_key, std::string_view auth_key, const std::string& auth_id) {
  State& state = Shared();
  unlink(config::AccountFilePath(state.dir).c_str());
  std::ostringstream out, err;
  std::istringstream in;
  OneRealmTransport transport;
  lumetra::Context ctx = lumetra::Context(out, err, in).WithConfigDir(state.dir);
  ctx.http = [&transport]() -> lumetra::HttpTransport& { return transport; };
  try {
    accounts::SetNewConfigFile(ctx, state.import_path, secret_key, auth_key, auth_id);
  } catch (const lumetra::RunEnded& ended) {
    FUZZ_CHECK(ended.status != 0);
  }
  FUZZ_CHECK(!ShowsToken(out.str()));
  FUZZ_CHECK(!ShowsToken(err.str()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string scratch = lumetra::fuzz::MakeScratchDirectory("import");
  State& state = Shared();
  state.dir = scratch + "config/";
  state.import_path = scratch + "import.json";
  // Fixed keys, so an input means the same thing in every run.
  state.keys.secret_key_bytes = std::string(32, '\x5a');
  state.keys.secret_key = testsupport::Base64(state.keys.secret_key_bytes);
  state.keys.auth_key = "0123456789abcdef01234567";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t choice = input.Byte();
  State& state = Shared();
  const std::string auth_id = (choice & 4) ? "account-9" : "";
  switch (choice % 4) {
    case 0: {
      // The decoder alone, over any payload and keys.
      const std::string payload(input.Piece());
      const std::string secret(input.Piece());
      const std::string authentication(input.Rest());
      const lumetra::crypto::Base64Decoded decoded = lumetra::crypto::DecodeBase64(payload);
      FUZZ_CHECK(decoded.bytes.size() <= payload.size() / 4 * 3);
      lumetra::Result<std::string> opened = accounts::AesDecrypt(payload, secret, authentication);
      if (!opened) FUZZ_CHECK(!ShowsToken(opened.error().message()));
      break;
    }
    case 1: {
      // A sealed plaintext: the decrypted configuration is any text.
      const std::string plaintext(input.Rest());
      WriteFile(state.import_path, testsupport::EncryptedConfigFile(plaintext, state.keys));
      Import(state.keys.secret_key, state.keys.auth_key, auth_id);
      break;
    }
    case 2: {
      // A damaged wrapper or payload, with the right keys.
      WriteFile(state.import_path, input.Rest());
      Import(state.keys.secret_key, state.keys.auth_key, auth_id);
      break;
    }
    default: {
      // The right file, sealed by the right keys, opened with the typed keys.
      const std::string secret(input.Piece());
      const std::string authentication(input.Rest());
      testsupport::PlaintextFields fields;
      fields.jwt = "eyJhbGciOiJIUzI1NiJ9.e30.c2lnbmF0dXJl";
      WriteFile(state.import_path, testsupport::EncryptedConfigFile(
                                       testsupport::PlaintextConfigJson(fields), state.keys));
      Import(secret, authentication, auth_id);
      break;
    }
  }
  return 0;
}
