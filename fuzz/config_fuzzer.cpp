// The account-file reader and the migration of earlier layouts, over damaged files: no crash, no
// account lost, every account has an auth ID after the migration, and no message shows the
// stored token.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "config/account_layouts.h"
#include "config/migration.h"
#include "config/normalise.h"
#include "config/store.h"
#include "fuzz_input.h"
#include "json/decode.h"
#include "scratch_files.h"

namespace {

using lumetra::fuzz::FuzzInput;
using lumetra::fuzz::ReadFile;
using lumetra::fuzz::WriteFile;
namespace config = lumetra::config;

// The seeds' tokens start like a real token; mutated files keep the marker.
constexpr std::string_view kTokenMarker = "eyJ";

std::string& ConfigDir() {
  static std::string dir;
  return dir;
}

bool ShowsToken(std::string_view text) {
  return lumetra::fuzz::Checks("secrets") && text.find(kTokenMarker) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ConfigDir() = lumetra::fuzz::MakeScratchDirectory("config");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t choice = input.Byte();
  const std::string account_content(input.Piece());
  const std::string version_content(input.Rest());
  const std::string& dir = ConfigDir();
  const std::string account_path = config::AccountFilePath(dir);
  const std::string version_path = config::VersionFilePath(dir);
  WriteFile(account_path, account_content);
  if (choice & 1) {
    WriteFile(version_path, version_content);
  } else {
    unlink(version_path.c_str());
  }

  (void)config::RecogniseLayout(account_content);
  for (const auto layout : {config::AccountFileLayout::kOld, config::AccountFileLayout::kLater}) {
    // Normalised accounts read back as they are: a second run never rewrites the file.
    lumetra::Result<config::NormalisedAccounts> normalised =
        config::Normalise(account_content, layout);
    if (!normalised) {
      FUZZ_CHECK(!ShowsToken(normalised.error().message()));
      continue;
    }
    lumetra::Result<config::NormalisedAccounts> again =
        config::Normalise(normalised->text, config::AccountFileLayout::kLater);
    FUZZ_CHECK(again.ok() && !again->changed && again->text == normalised->text);
  }
  (void)config::getCurrentVersion(dir);
  const std::size_t accounts_before = config::ReadAccounts(dir).size();

  std::ostringstream out, err;
  std::istringstream in;
  lumetra::Context ctx = lumetra::Context(out, err, in).WithConfigDir(dir);
  std::vector<config::Configuration> loaded;
  lumetra::MaybeError migrated = config::UpdateConfigStructure(ctx, &loaded);
  FUZZ_CHECK(!ShowsToken(out.str()) && !ShowsToken(err.str()));
  if (migrated) {
    FUZZ_CHECK(!ShowsToken(migrated->message()));
  }

  const std::vector<config::Configuration> after = config::ReadAccounts(dir);
  if (accounts_before > 0) FUZZ_CHECK(after.size() == accounts_before);
  if (!migrated) {
    for (const config::Configuration& account : after) FUZZ_CHECK(!account.auth_id.empty());
    // The accounts the run goes on with are the ones the file now holds.
    FUZZ_CHECK(loaded.size() == after.size());
  }
  const bool blank = account_content.find_first_not_of(" \t\r\n") == std::string::npos;
  if (!blank && !lumetra::json::DecodeList<config::Configuration>(
                    account_content, config::Configuration::kTypeName)) {
    // An account file that cannot be read as a list of accounts is never overwritten.
    FUZZ_CHECK(ReadFile(account_path) == account_content);
  }

  if (!after.empty()) {
    lumetra::Result<config::Configuration> active = config::CheckConfigIsList(after);
    FUZZ_CHECK(active.ok());
    config::LoadConfig(ctx, after);
    FUZZ_CHECK(ctx.account.has_value() && ctx.account->apikey == active->apikey);
    FUZZ_CHECK(!ShowsToken(out.str()) && !ShowsToken(err.str()));
  }
  return 0;
}
