/*
 * Checks decryption, hashing and wiping of secrets against fixed answers. OpenAes128Gcm takes the
 * key, the nonce, the sealed text and the additional data, where the sealed text is the ciphertext
 * with its 16-byte tag appended. KnownAnswer supplies one valid set of inputs, which the failure
 * tests then spoil one input at a time.
 */
#include <gtest/gtest.h>

#include "crypto/aes_gcm.h"
#include "crypto/secure_clear.h"
#include "crypto/sha256.h"

namespace lumetra::crypto {
namespace {

// Turns each pair of hex digits into one byte, so "ff00" gives two bytes. An odd last digit is
// dropped without notice, and std::stoi throws if a pair does not start with a number.
std::string Hex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

TEST(Sha256, KnownDigests) {
  // Empty input is a valid message with a digest of its own, not an error.
  Result<std::string> empty = Sha256("");
  ASSERT_TRUE(empty.ok()) << empty.error().message();
  EXPECT_EQ(*empty, Hex("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
  Result<std::string> abc = Sha256("abc");
  ASSERT_TRUE(abc.ok());
  EXPECT_EQ(*abc, Hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

// GCM test case 6 of the original GCM paper: AES-128 with a 60-byte IV (derived through GHASH).
struct KnownAnswer {
  std::string key = Hex("feffe9928665731c6d6a8f9467308308");
  std::string iv =
      Hex("9313225df88406e555909c5aff5269aa6a7a9538534f7da1e4c303d2a318a728c3c0c95156809539fcf0e242"
          "9a6b525416aedbf5a0de6a57a637b39b");
  std::string aad = Hex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
  std::string plaintext =
      Hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e24"
          "49a6b525b16aedf5aa0de657ba637b39");
  // 60 bytes of ciphertext, as long as the plaintext, and then the 16-byte tag in the last row: 76
  // bytes in all.
  std::string sealed =
      Hex("8ce24998625615b603a033aca13fb894be9112a5c3a211a8ba262a3cca7e2ca701e4a9a4fba43c90ccdcb281"
          "d48c7c6fd62875d2aca417034c34aee5"
          "619cc5aefffe0bfa462af43c1699d050");
};

TEST(OpenAes128Gcm, KnownAnswerWithLongNonce) {
  KnownAnswer k;
  Result<std::string> opened = OpenAes128Gcm(k.key, k.iv, k.sealed, k.aad);
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  EXPECT_EQ(*opened, k.plaintext);
}

TEST(OpenAes128Gcm, AnyAlterationFailsAuthentication) {
  KnownAnswer k;
  struct Case {
    const char* name;
    std::string key, iv, sealed, aad;
  };
  // Takes the string by value, so `k` stays intact for the other rows, and inverts just the lowest
  // bit of one byte. The index must lie within the string.
  auto flip = [](std::string s, std::size_t i) {
    s[i] = static_cast<char>(s[i] ^ 1);
    return s;
  };
  // Index 59 is the last byte of the 60-byte nonce, and size() - 1 is the last byte of the tag.
  // Cutting one byte off shifts which 16 bytes are taken as the tag. The last two rows are too
  // short to hold a tag at all, and they must give the same error as a failed check.
  const Case cases[] = {
      {"key", flip(k.key, 0), k.iv, k.sealed, k.aad},
      {"nonce", k.key, flip(k.iv, 59), k.sealed, k.aad},
      {"ciphertext", k.key, k.iv, flip(k.sealed, 3), k.aad},
      {"tag", k.key, k.iv, flip(k.sealed, k.sealed.size() - 1), k.aad},
      {"additional data", k.key, k.iv, k.sealed, flip(k.aad, 0)},
      {"truncated", k.key, k.iv, k.sealed.substr(0, k.sealed.size() - 1), k.aad},
      {"shorter than the tag", k.key, k.iv, k.sealed.substr(0, 15), k.aad},
      {"nothing sealed", k.key, k.iv, "", k.aad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<std::string> opened = OpenAes128Gcm(c.key, c.iv, c.sealed, c.aad);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message(), "cipher: message authentication failed");
  }
}

// GCM test case 4 of the original GCM paper: the usual 12-byte IV, which is not hashed.
TEST(OpenAes128Gcm, KnownAnswerWithTwelveByteNonce) {
  KnownAnswer k;
  // The key, plaintext and additional data are those of KnownAnswer, but another nonce gives
  // another ciphertext and tag, so k.sealed cannot be used here.
  Result<std::string> opened = OpenAes128Gcm(
      k.key, Hex("cafebabefacedbaddecaf888"),
      Hex("42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e21d514b25466931c7d8f6a5a"
          "ac84aa051ba30b396a0aac973d58e091"
          "5bc94fbc3221a5db94fae95ae7121a47"),
      k.aad);
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  EXPECT_EQ(*opened, k.plaintext);
}

// The layout of the account files: a 96-byte nonce (sealed here by another implementation).
TEST(OpenAes128Gcm, KnownAnswerWith96ByteNonce) {
  std::string nonce;
  // The nonce is the bytes 0 to 95. It is built by appending because it starts with a zero byte,
  // at which a string made from a plain literal would end.
  for (int i = 0; i < 96; ++i) nonce += static_cast<char>(i);
  // The sealed text is 40 bytes: 24 of ciphertext for the 24 characters of JSON, and 16 of tag.
  Result<std::string> opened =
      OpenAes128Gcm(Hex("12426ba64276bd269b77f0928f665185"), nonce,
                    Hex("5865a045e713abdb03dd0b9d6441c47d32ee0089d5352c71deac4626a25f1d6f93042d70"
                        "5c30e7e7"),
                    "auth-key-of-the-account-file");
  ASSERT_TRUE(opened.ok()) << opened.error().message();
  EXPECT_EQ(*opened, R"({"jwt":"x","apikey":"y"})");
}

TEST(OpenAes128Gcm, RejectsWrongKeySize) {
  KnownAnswer k;
  // A 15-byte key gets its own message with the size in it, not the authentication failure.
  Result<std::string> opened = OpenAes128Gcm(k.key.substr(0, 15), k.iv, k.sealed, k.aad);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message(), "crypto/aes: invalid key size 15");
}

TEST(SecureClear, ZeroesTheWholeBufferAndEmptiesIt) {
  // 100 characters are meant to exceed the string's internal buffer. Shrinking to 10 keeps the
  // allocation and leaves old characters behind the new end, so clearing only size() bytes would
  // miss them; hence the check runs over the capacity.
  std::string secret(100, 'k');
  const char* data = secret.data();
  const std::size_t capacity = secret.capacity();
  secret.resize(10);
  SecureClear(secret);
  EXPECT_TRUE(secret.empty());
  EXPECT_EQ(secret.data(), data);  // same buffer, so the check below reads what was cleared
  for (std::size_t i = 0; i < capacity; ++i) ASSERT_EQ(data[i], '\0') << i;
}

}  // namespace
}  // namespace lumetra::crypto
