// An account with every member filled, and a test fixture with a configuration directory of its
// own and a context over string streams. Shared by the config_store_accounts*_test.cpp files.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/context.h"
#include "config/configuration.h"
#include "support/temp_dir.h"

namespace lumetra::config::store_testing {

// The account `auth_id`, its other members derived from it.
inline Configuration Account(std::string auth_id, bool active = false) {
  Configuration account;
  account.jwt = "jwt-" + auth_id;
  account.apikey = "key-" + auth_id;
  account.email = auth_id + "@example.com";
  account.timestamp = 1700000000;
  account.endpoint = "https://api.example.com";
  account.active = active;
  account.auth_id = std::move(auth_id);
  account.available_realms = std::vector<std::string>{"r1", "r2"};
  account.current_realm = "r1";
  return account;
}

class StoreTest : public ::testing::Test {
 protected:
  std::string dir() const { return temp_.path() + "/"; }
  std::string file() const { return temp_.File("config.json"); }
  testsupport::TempDir temp_;
  std::ostringstream out_, err_;
  std::istringstream in_;
  Context ctx_ = Context(out_, err_, in_).WithConfigDir(dir());
};

}  // namespace lumetra::config::store_testing
