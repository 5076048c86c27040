#include <gcrypt.h>

#include <climits>
#include <memory>
#include <string>
#include <type_traits>

#include "crypto/ed25519.h"
#include "crypto/libgcrypt_windows.h"

namespace lumetra::crypto {
namespace {

constexpr std::size_t kPublicKeySize = 32;
constexpr std::size_t kSignatureSize = 64;

struct ReleaseSexp {
  void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<std::remove_pointer_t<gcry_sexp_t>, ReleaseSexp>;

// The S-expression of `format`, whose %b items each take a length and a pointer (as ints and
// pointers, the way gcry_sexp_build reads its arguments); empty when it cannot be built.
template <class... Args>
Sexp Build(const char* format, Args... args) {
  gcry_sexp_t built = nullptr;
  if (gcry_sexp_build(&built, nullptr, format, args...) != 0) return Sexp();
  return Sexp(built);
}

int Length(std::string_view bytes) {
  return static_cast<int>(bytes.size());
}

// libgcrypt 1.10 aborts the process (a failed internal check in its curve arithmetic) on a public
// key whose y coordinate has its top 64 bits zero. No key made by a key generator is one (the
// odds are 2^-63); such a key is refused before libgcrypt sees it.
bool HasShortY(std::string_view public_key) {
  for (std::size_t i = 24; i < 31; ++i) {
    if (public_key[i] != '\0') return false;
  }
  return (static_cast<unsigned char>(public_key[31]) & 0x7F) == 0;
}

}  // namespace

MaybeError VerifyEd25519(std::string_view public_key, std::string_view message,
                         std::string_view signature) {
  if (public_key.size() != kPublicKeySize) {
    return Error("ed25519: bad public key length " + std::to_string(public_key.size()));
  }
  if (signature.size() != kSignatureSize) {
    return Error("ed25519: bad signature length " + std::to_string(signature.size()));
  }
  if (message.size() > INT_MAX) return Error("ed25519: message too large");
  if (MaybeError failed = StartLibgcrypt()) return *failed;
  if (HasShortY(public_key)) return Error("ed25519: invalid signature");

  const std::string_view r = signature.substr(0, 32), s = signature.substr(32);
  Sexp key = Build("(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))", Length(public_key),
                   public_key.data());
  Sexp data =
      Build("(data (flags eddsa) (hash-algo sha512) (value %b))", Length(message), message.data());
  Sexp sig = Build("(sig-val (eddsa (r %b) (s %b)))", Length(r), r.data(), Length(s), s.data());
  if (!key || !data || !sig) return Error("ed25519: cannot set up the verification");
  // Every refusal (a key that is no point of the curve included) is a signature that does not
  // verify.
  if (gcry_pk_verify(sig.get(), data.get(), key.get()) != 0) {
    return Error("ed25519: invalid signature");
  }
  return std::nullopt;
}

}  // namespace lumetra::crypto
