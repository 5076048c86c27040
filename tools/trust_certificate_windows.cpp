// Makes Windows trust a certificate for TLS, as a person would with the certificate manager:
//   trust-certificate.exe FILE
// adds the certificates of FILE (PEM, one or more "BEGIN CERTIFICATE" blocks, or one DER
// certificate) to the current user's Root store, so that WinHTTP (and every other user of the
// system's chain engine) accepts a server that presents them. The tests and the tour use it to
// trust the simulator's self-signed certificate in a Wine prefix of their own. On Windows
// itself, the system asks the user to confirm each new root.
#include <windows.h>
// After windows.h, which it needs.
#include <wincrypt.h>

#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"
#include "util/files.h"
#include "util/program_start.h"
#include "util/win32.h"

namespace {

using lumetra::Error;
using lumetra::MaybeError;
using lumetra::Result;
using lumetra::util::win32::DescribeWindowsError;

constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

struct CloseStore {
  void operator()(HCERTSTORE store) const { CertCloseStore(store, 0); }
};
using Store = std::unique_ptr<void, CloseStore>;

// The DER bytes of one base64 block (line breaks and spaces allowed).
Result<std::string> DecodeBase64(std::string_view text) {
  DWORD size = 0;
  if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                            nullptr, &size, nullptr, nullptr)) {
    return Error("a certificate block is not base64: " + DescribeWindowsError(GetLastError()));
  }
  std::string der(size, '\0');
  if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                            reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr)) {
    return Error("a certificate block is not base64: " + DescribeWindowsError(GetLastError()));
  }
  der.resize(size);
  return der;
}

// The DER certificates of a PEM file, or the file itself when it holds no PEM block.
Result<std::vector<std::string>> Certificates(const std::string& content) {
  if (content.find(kBegin) == std::string::npos) return std::vector<std::string>{content};
  std::vector<std::string> certificates;
  for (std::size_t begin = content.find(kBegin); begin != std::string::npos;
       begin = content.find(kBegin, begin)) {
    begin += kBegin.size();
    const std::size_t end = content.find(kEnd, begin);
    if (end == std::string::npos) return Error("a certificate block has no END line");
    Result<std::string> der = DecodeBase64(std::string_view(content).substr(begin, end - begin));
    if (!der) return der.error();
    certificates.push_back(std::move(der).value());
    begin = end + kEnd.size();
  }
  return certificates;
}

// The subject of a certificate as one line ("CN=127.0.0.1").
std::string Subject(PCCERT_CONTEXT certificate) {
  wchar_t name[512];
  CertNameToStrW(X509_ASN_ENCODING, &certificate->pCertInfo->Subject, CERT_X500_NAME_STR, name,
                 sizeof name / sizeof name[0]);
  return lumetra::util::win32::Narrow(name);
}

MaybeError AddToRoot(HCERTSTORE store, const std::string& der) {
  PCCERT_CONTEXT added = nullptr;
  if (!CertAddEncodedCertificateToStore(
          store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
          static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &added)) {
    return Error("cannot add the certificate to the current user's Root store: " +
                 DescribeWindowsError(GetLastError()));
  }
  std::cout << "trusted: " << Subject(added) << "\n";
  CertFreeCertificateContext(added);
  return std::nullopt;
}

MaybeError Trust(const std::string& path) {
  Result<std::string> content = lumetra::util::ReadRegularFile(path);
  if (!content) return content.error();
  Result<std::vector<std::string>> certificates = Certificates(*content);
  if (!certificates) return Error::Wrap(path + ": ", certificates.error());
  Store store(
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root"));
  if (!store) {
    return Error("cannot open the current user's Root store: " +
                 DescribeWindowsError(GetLastError()));
  }
  for (const std::string& der : *certificates) {
    if (MaybeError failed = AddToRoot(store.get(), der)) {
      return Error::Wrap(path + ": ", *failed);
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = lumetra::util::CommandLineArguments(argc, argv);
  if (args.size() != 1) {
    std::cerr << "usage: trust-certificate FILE   (a PEM or DER certificate)\n";
    return 2;
  }
  if (MaybeError failed = Trust(args[0])) {
    std::cerr << "trust-certificate: " << failed->message() << "\n";
    return 1;
  }
  return 0;
}
