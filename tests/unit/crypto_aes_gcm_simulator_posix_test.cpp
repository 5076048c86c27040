// AES-GCM against what the simulator (built on Linux only) seals, the way it writes account
// files.
#include <gtest/gtest.h>

#include "crypto/aes_gcm.h"
#include "crypto/sha256.h"
#include "support/encrypted_config.h"

namespace lumetra::crypto {
namespace {

TEST(OpenAes128Gcm, OpensWhatLibcryptoSealedWithA96ByteNonce) {
  testsupport::ConfigKeys keys = testsupport::NewConfigKeys();
  const std::string plaintext = R"({"jwt":"x"})";
  const std::string payload = testsupport::EncryptPayload(plaintext, keys);
  ASSERT_EQ(payload.size(), 96 + plaintext.size() + 16);
  Result<std::string> digest = Sha256(keys.secret_key_bytes);
  ASSERT_TRUE(digest.ok());
  Result<std::string> opened = OpenAes128Gcm(digest->substr(0, 16), payload.substr(0, 96),
                                             payload.substr(96), keys.auth_key);
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  EXPECT_EQ(*opened, plaintext);
}

}  // namespace
}  // namespace lumetra::crypto
