// One import of an encrypted account file into a configuration directory of its own, with realm
// discovery answered by a scripted transport. Shared by the accounts_import_set*_test.cpp files.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "accounts/import.h"
#include "app/context.h"
#include "app/run_ended.h"
#include "config/store.h"
#include "support/encrypted_config.h"
#include "support/scripted_transport.h"
#include "support/temp_dir.h"

namespace lumetra::accounts::import_testing {

struct ImportFixture {
  testsupport::TempDir root;
  std::ostringstream out, err;
  std::istringstream in;
  testsupport::ScriptedTransport transport{
      HttpResponse{200, R"([{"name":"realm-a"},{"name":"realm-b"}])"}};
  testsupport::ConfigKeys keys = testsupport::NewConfigKeys();
  Context ctx =
      Context(out, err, in).WithConfigDir(root.path() + "/a/b/cfg/").WithTransport(transport);

  // Writes an encrypted file for `fields` and returns its path.
  std::string File(const testsupport::PlaintextFields& fields,
                   const std::string& name = "conf.json") {
    const std::string path = root.File(name);
    testsupport::WriteFile(
        path, testsupport::EncryptedConfigFile(testsupport::PlaintextConfigJson(fields), keys));
    return path;
  }
  // Runs the import; the status the run ended with, or -1 when it did not end.
  int Import(const std::string& path, const std::string& auth_id = "") {
    try {
      SetNewConfigFile(ctx, path, keys.secret_key, keys.auth_key, auth_id);
    } catch (const RunEnded& ended) {
      return ended.status;
    }
    return -1;
  }
  std::vector<config::Configuration> Accounts() const {
    return config::ReadAccounts(ctx.config_dir);
  }
  std::string AccountFile() const { return testsupport::ReadFile(ctx.config_dir + "config.json"); }
};

// What a successful import prints.
inline std::string Banner(const std::string& auth_id) {
  const std::string rule(56, '=');
  return rule + "\nConfiguration completed successfully with auth ID '" + auth_id + "'\n" + rule +
         "\n\n";
}

}  // namespace lumetra::accounts::import_testing
