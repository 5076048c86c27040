#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>

#include "crypto/ed25519.h"

namespace lumetra::crypto {
namespace {

std::string Hex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

// RFC 8032, test 1 (empty message).
const std::string kPublicKey =
    Hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const std::string kSignature = Hex(
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9"
    "b46bd25bf5f0595bbe24655141438e7a100b");

TEST(VerifyEd25519, AcceptsTheRfcVector) {
  MaybeError error = VerifyEd25519(kPublicKey, "", kSignature);
  EXPECT_FALSE(error) << error->message();
}

// A key pair made here with libcrypto's signing side, and a signature over `message`.
struct Signed {
  std::string public_key, signature;
};
Signed Sign(const std::string& message) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
  Signed out;
  out.public_key.resize(32);
  std::size_t length = 32;
  EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(out.public_key.data()),
                              &length);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get());
  out.signature.resize(64);
  length = 64;
  EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(out.signature.data()), &length,
                 reinterpret_cast<const unsigned char*>(message.data()), message.size());
  return out;
}

TEST(VerifyEd25519, ChecksMessageKeyAndSignature) {
  const std::string message = "#!/bin/bash\necho install\n";
  const Signed good = Sign(message);
  EXPECT_FALSE(VerifyEd25519(good.public_key, message, good.signature));

  std::string altered_signature = good.signature;
  altered_signature[10] = static_cast<char>(altered_signature[10] ^ 0x40);
  const Signed other = Sign(message);
  struct Case {
    const char* name;
    std::string key, message, signature, error;
  };
  const Case cases[] = {
      {"changed message", good.public_key, message + " ", good.signature,
       "ed25519: invalid signature"},
      {"changed signature", good.public_key, message, altered_signature,
       "ed25519: invalid signature"},
      {"other key", other.public_key, message, good.signature, "ed25519: invalid signature"},
      {"short key", good.public_key.substr(1), message, good.signature,
       "ed25519: bad public key length 31"},
      {"long signature", good.public_key, message, good.signature + "x",
       "ed25519: bad signature length 65"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaybeError error = VerifyEd25519(c.key, c.message, c.signature);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), c.error);
  }
}

}  // namespace
}  // namespace lumetra::crypto
