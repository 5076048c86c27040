/*
 * Checks key derivation and payload decryption, the steps that open an encrypted configuration
 * file. Fresh keys encrypt a small JSON text, which must come back unchanged from the intact
 * payload; each damaged variant must fail with an exact message. A last test pins down how lenient
 * the base64 decoding is.
 */
#include <gtest/gtest.h>

#include "accounts/import.h"
#include "support/encrypted_config.h"

namespace lumetra::accounts {
namespace {

using testsupport::Base64;
using testsupport::ConfigKeys;
using testsupport::EncryptPayload;

const std::string kPlaintext = R"({"jwt":"token","realmName":"realm-a"})";

TEST(GenerateKey, IsTheFirstSixteenBytesOfSha256) {
  Result<std::string> key = generateKey("abc");
  ASSERT_TRUE(key.ok());
  // The key is raw bytes, not hexadecimal text; the explicit length makes the comparison cover
  // exactly 16 of them.
  EXPECT_EQ(*key,
            std::string("\xba\x78\x16\xbf\x8f\x01\xcf\xea\x41\x41\x40\xde\x5d\xae\x22\x23", 16));
}

TEST(AesDecrypt, OpensAGoodPayloadAndRefusesEveryDamagedInput) {
  const ConfigKeys keys = testsupport::NewConfigKeys();
  const ConfigKeys other = testsupport::NewConfigKeys();
  const std::string payload = EncryptPayload(kPlaintext, keys);
  const std::string good = Base64(payload);

  Result<std::string> opened = AesDecrypt(good, keys.secret_key, keys.auth_key);
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  EXPECT_EQ(*opened, kPlaintext);

  std::string flipped = payload;
  // One flipped bit keeps the length, so only authentication can notice it. Index 100 lies past
  // the nonce, since a payload cut to 100 bytes already passes the length check below.
  flipped[100] = static_cast<char>(flipped[100] ^ 1);
  struct Case {
    const char* name;
    std::string message, secret_key, auth_key, error;
  };
  const std::string failed = "cipher: message authentication failed";
  // Decoding stops at an invalid character and keeps what came before it. The payload cut after
  // 120 characters therefore yields 120 / 4 * 3 = 90 bytes, fewer than the nonce needs, while the
  // secret key cut after 8 characters yields 6 bytes and gives a wrong key. Wrong keys and altered
  // data share one message, so the caller cannot tell them apart.
  const Case cases[] = {
      {"wrong secret key", good, other.secret_key, keys.auth_key, failed},
      {"wrong auth key", good, keys.secret_key, other.auth_key, failed},
      {"auth key decoded instead of typed", good, keys.secret_key, Base64(keys.auth_key), failed},
      {"altered ciphertext", Base64(flipped), keys.secret_key, keys.auth_key, failed},
      {"truncated payload", Base64(payload.substr(0, payload.size() - 3)), keys.secret_key,
       keys.auth_key, failed},
      {"nonce and part of the tag only", Base64(payload.substr(0, 100)), keys.secret_key,
       keys.auth_key, failed},
      {"shorter than the nonce", Base64(payload.substr(0, 95)), keys.secret_key, keys.auth_key,
       "ciphertext too short"},
      {"empty payload", "", keys.secret_key, keys.auth_key, "ciphertext too short"},
      {"payload cut at an invalid character", good.substr(0, 120) + "*" + good.substr(120),
       keys.secret_key, keys.auth_key, "ciphertext too short"},
      {"secret key cut at an invalid character", good,
       keys.secret_key.substr(0, 8) + "!" + keys.secret_key.substr(8), keys.auth_key, failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::string> result = AesDecrypt(c.message, c.secret_key, c.auth_key);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), c.error);
  }
}

TEST(AesDecrypt, SkipsLineBreaksAndStopsQuietlyAfterTheLastWholeGroup) {
  ConfigKeys keys = testsupport::NewConfigKeys();
  const std::string good = Base64(EncryptPayload(kPlaintext, keys));
  std::string wrapped;
  // Lines of 76 characters hold 19 whole groups of four, so these breaks fall between groups, and
  // one more follows the last line.
  for (std::size_t i = 0; i < good.size(); i += 76) wrapped += good.substr(i, 76) + "\r\n";
  // Ten characters are two groups and a half, so this break falls inside a group.
  const std::string key_with_break =
      keys.secret_key.substr(0, 10) + "\n" + keys.secret_key.substr(10);
  // Garbage after the key's last whole group is ignored: 32 bytes end in "=", so append after
  // it; text after the fill is dropped without a message.
  const std::string key_with_trailing_garbage = keys.secret_key + "#not base64";
  for (const std::string& secret : {keys.secret_key, key_with_break, key_with_trailing_garbage}) {
    SCOPED_TRACE(secret);
    Result<std::string> opened = AesDecrypt(wrapped, secret, keys.auth_key);
    ASSERT_TRUE(opened.ok()) << opened.error().message();
    EXPECT_EQ(*opened, kPlaintext);
  }
}

}  // namespace
}  // namespace lumetra::accounts
