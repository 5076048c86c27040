#pragma once

#include <string>

namespace lumetra::sim {

// A self-signed certificate for one IP address (subjectAltName IP:<address> and, for Wine,
// DNS:<address>) and its private key, made at construction and written as PEM files into a private
// temporary directory, which is removed again on destruction.
class SelfSignedCertificate {
 public:
  explicit SelfSignedCertificate(const std::string& ip_address);
  ~SelfSignedCertificate();
  SelfSignedCertificate(const SelfSignedCertificate&) = delete;
  SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

  const std::string& cert_file() const { return cert_file_; }
  const std::string& key_file() const { return key_file_; }

 private:
  std::string dir_;
  std::string cert_file_;
  std::string key_file_;
};

}  // namespace lumetra::sim
