#pragma once

#include <string>
#include <string_view>

#include "sim/account_file.h"

// Encrypted configuration files for tests: the simulator's account-file writer (one writer for
// both) under the names the tests use, plus the plaintext a test puts inside.
namespace testsupport {

using ConfigKeys = lumetra::sim::AccountKeys;
using lumetra::sim::Base64;
using lumetra::sim::EncryptedFileText;
using lumetra::sim::EncryptPayload;

inline ConfigKeys NewConfigKeys() {
  return lumetra::sim::NewAccountKeys();
}
inline std::string EncryptedConfigFile(std::string_view plaintext, const ConfigKeys& keys) {
  return lumetra::sim::EncryptedAccountFile(plaintext, keys);
}

// A decrypted configuration such as the platform puts in a file.
struct PlaintextFields {
  std::string jwt = "jwt-of-test-login";
  std::string apikey = "apikey-of-test-login";
  std::string email = "user@example.com";
  std::string timestamp = "1700000000123";  // written as is: a number, or any JSON value
  std::string realm_id = "realm-id-1";
  std::string realm_name = "realm-a";
  std::string endpoint = "http://127.0.0.1:1";
};
std::string PlaintextConfigJson(const PlaintextFields& fields);

}  // namespace testsupport
