/*
 * Builds a P-256 key and an X.509 certificate with OpenSSL in memory, then saves both as PEM for
 * code that takes file paths. The constructor runs the whole sequence: key, certificate fields,
 * extensions, signature, directory, files. The signature covers the fields and extensions, so
 * these must be complete before it. A step passed to Check throws std::runtime_error when it
 * fails, and the paths are usable only while the object lives.
 */
#include "sim/tls_cert.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lumetra::sim {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificate: ") + what + " failed");
}

// The certificate is given as both issuer and subject because it signs itself. X509_add_ext stores
// a copy, so the extension made here is still owned here and is freed.
void AddExtension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Check(ext != nullptr, "extension");
  Check(X509_add_ext(cert, ext, -1) == 1, "add extension");
  X509_EXTENSION_free(ext);
}

template <class WriteFn>
void WritePem(const std::string& path, WriteFn write) {
  // The result of fclose counts too, since buffered data may reach the disk only then. It is
  // called before `ok` is tested, so a failed write still closes the file.
  FILE* file = std::fopen(path.c_str(), "w");
  Check(file != nullptr, "open PEM file");
  bool ok = write(file);
  ok = std::fclose(file) == 0 && ok;
  Check(ok, "write PEM file");
}

}  // namespace

SelfSignedCertificate::SelfSignedCertificate(const std::string& ip_address) {
  std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key generation");

  std::unique_ptr<X509, CertFree> cert(X509_new());
  Check(cert != nullptr, "certificate");
  // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(getpid()));
  // Starting a day in the past tolerates a client whose clock runs behind.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24 * 3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
  // The key must be set before the extensions, as the "hash" subject key identifier is computed
  // from it.
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(ip_address.c_str()), -1, -1, 0);
  X509_set_issuer_name(cert.get(), name);
  AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
  AddExtension(cert.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(cert.get(), NID_subject_key_identifier, "hash");
  // The address also as a DNS name: Wine's certificate check (8.0) compares the host of an
  // https URL with the DNS names of the certificate only, where Windows compares an address with
  // its IP entries.
  AddExtension(cert.get(), NID_subject_alt_name, "IP:" + ip_address + ",DNS:" + ip_address);
  Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");

  std::string pattern = "/tmp/lumetractl-cert-XXXXXX";
  if (const char* tmp = getenv("TMPDIR"); tmp != nullptr && *tmp != '\0') {
    pattern = std::string(tmp) + "/lumetractl-cert-XXXXXX";
  }
  // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  Check(mkdtemp(buffer.data()) != nullptr, "temporary directory");
  dir_ = buffer.data();
  cert_file_ = dir_ + "/cert.pem";
  key_file_ = dir_ + "/key.pem";
  WritePem(cert_file_, [&](FILE* f) { return PEM_write_X509(f, cert.get()) == 1; });
  WritePem(key_file_, [&](FILE* f) {
    return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  });
}

SelfSignedCertificate::~SelfSignedCertificate() {
  // The files go first because rmdir removes only an empty directory.
  unlink(cert_file_.c_str());
  unlink(key_file_.c_str());
  rmdir(dir_.c_str());
}

}  // namespace lumetra::sim
