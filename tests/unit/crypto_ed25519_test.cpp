/*
 * Checks VerifyEd25519 against known signatures and against inputs that differ from a good one in
 * a single respect. The vectors are written in hex and turned into raw bytes once, before the
 * tests run, and both tests share them. The second test takes the vector at index 1 as its good
 * input, so its rows depend on the order of that table.
 */
#include <gtest/gtest.h>

#include "crypto/ed25519.h"

namespace lumetra::crypto {
namespace {

// Turns each pair of digits into one byte, so "d75a" becomes 0xd7 0x5a. The condition i + 1 < size
// leaves out an unpaired last digit, and std::stoi throws on a pair that does not begin with a
// number.
std::string Hex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// The test vectors 1 to 3 of RFC 8032 (Ed25519): public key, message, signature.
struct Vector {
  std::string public_key, message, signature;
};
const Vector kVectors[] = {
    {Hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"), "",
     Hex("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39"
         "701cf9b46bd25bf5f0595bbe24655141438e7a100b")},
    {Hex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"), Hex("72"),
     Hex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f36"
         "13d0f11d8c387b2eaeb4302aeeb00d291612bb0c00")},
    {Hex("fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025"), Hex("af82"),
     Hex("6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f7"
         "60984dc6594a7c15e9716ed28dc027beceea1ec40a")},
};

TEST(VerifyEd25519, AcceptsTheRfcVectors) {
  for (const Vector& v : kVectors) {
    // An empty result means that the signature was accepted; the message is read only when the
    // expectation fails, so there is an error to read it from.
    MaybeError error = VerifyEd25519(v.public_key, v.message, v.signature);
    EXPECT_FALSE(error) << error->message();
  }
}

TEST(VerifyEd25519, ChecksMessageKeyAndSignature) {
  const Vector& good = kVectors[1];
  std::string altered_signature = good.signature;
  // Flips one bit and keeps the length at 64: byte 10 goes from 0x82 to 0xc2, so the refusal comes
  // from the value and not from the length check.
  altered_signature[10] = static_cast<char>(altered_signature[10] ^ 0x40);
  // No point of the curve has this y.
  const std::string off_the_curve =
      Hex("004017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
  // y = 2 (no point either), a y whose top 64 bits are zero.
  const std::string short_y = Hex("02") + std::string(31, '\0');
  struct Case {
    const char* name;
    std::string key, message, signature, error;
  };
  // Wrong lengths are reported with the length found: dropping one byte of the key leaves 31, and
  // adding "x" to the signature makes 65. The other rows share one message, even where the key
  // itself is not a point. The sign bit is the top bit of the key's last byte, so that row
  // replaces the last zero byte with 0x80.
  const Case cases[] = {
      {"changed message", good.public_key, good.message + " ", good.signature,
       "ed25519: invalid signature"},
      {"changed signature", good.public_key, good.message, altered_signature,
       "ed25519: invalid signature"},
      {"other key", kVectors[2].public_key, good.message, good.signature,
       "ed25519: invalid signature"},
      {"key off the curve", off_the_curve, good.message, good.signature,
       "ed25519: invalid signature"},
      {"key with a short y", short_y, good.message, good.signature, "ed25519: invalid signature"},
      {"key with a short y and the sign bit", short_y.substr(0, 31) + "\x80", good.message,
       good.signature, "ed25519: invalid signature"},
      {"short key", good.public_key.substr(1), good.message, good.signature,
       "ed25519: bad public key length 31"},
      {"long signature", good.public_key, good.message, good.signature + "x",
       "ed25519: bad signature length 65"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaybeError error = VerifyEd25519(c.key, c.message, c.signature);
    // Has to stop the test here, because the next line reads the message through error.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), c.error);
  }
}

}  // namespace
}  // namespace lumetra::crypto
