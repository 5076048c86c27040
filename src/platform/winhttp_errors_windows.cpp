/*
 * Translates WinHTTP and socket error codes into a description and an ErrorKind, in words close to
 * libcurl's so that both transports read alike. DescribeWinHttpError is the entry point: it has
 * Describe choose the text by code and then appends the number. For a general TLS failure the code
 * alone does not tell the cause, so the handshake flags that the caller collected decide it. The
 * Windows header comes before the WinHTTP one, which relies on its types.
 */
#include <windows.h>
#include <winhttp.h>

#include "platform/winhttp_errors.h"
#include "util/win32.h"

namespace lumetra::platform {
namespace {

// A TLS handshake that failed without naming why (Wine reports an untrusted certificate so).
constexpr const char* kHandshakeFailed =
    "SSL connect error: the TLS handshake failed (is the server's certificate trusted by "
    "Windows?)";

// The certificate problem a failed TLS handshake reported, in the words libcurl's OpenSSL
// messages use; nothing when it reported none.
const char* CertificateProblem(unsigned long flags) {
  // Several bits can be set at once and the first match wins: a certificate that is both untrusted
  // and expired is reported as untrusted.
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) {
    return "SSL certificate problem: the certificate is not trusted (its issuer is not in the "
           "Windows certificate store)";
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) {
    return "SSL: the server's certificate does not name the host";
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) {
    return "SSL certificate problem: the certificate has expired or is not yet valid";
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) {
    return "SSL certificate problem: the certificate has been revoked";
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED) {
    return "SSL certificate problem: the certificate's revocation could not be checked";
  }
  // Tested after the specific problems, so that this vaguer text appears only when none of them
  // was reported.
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT) {
    return "SSL certificate problem: the certificate is invalid";
  }
  if (flags & WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR) return kHandshakeFailed;
  // Reached for 0 and for bits not listed above; the caller must replace the null before making a
  // string of it.
  return nullptr;
}

// Entries that give only a description keep the default kind, kPlain. The three kinds set here are
// the ones for which MapTransportFailure has user-facing messages.
WinHttpFailure Describe(unsigned long code, unsigned long tls_failure) {
  switch (code) {
    // The socket errors are those Wine's WinHTTP passes on where Windows' gives its own.
    case ERROR_WINHTTP_CANNOT_CONNECT:
    // Any failure to connect gets the refused kind, since WinHTTP's own code does not tell a
    // refusal from an unreachable server.
    case WSAECONNREFUSED:
      return {"Couldn't connect to server", ErrorKind::kConnectionRefused};
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:
      return {"Timeout was reached", ErrorKind::kTimeout};
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case WSAHOST_NOT_FOUND:
    case WSANO_DATA:
      return {"Couldn't resolve host name", ErrorKind::kNameLookup};
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_FAILURE_PROXY:
      // The null test matters: building the description, a std::string, from a null pointer is
      // undefined behaviour. Without a known flag the general handshake text is used.
      if (const char* problem = CertificateProblem(tls_failure)) return {problem};
      return {kHandshakeFailed};
    case ERROR_WINHTTP_SECURE_INVALID_CA:
      // This code and the certificate codes below name the problem themselves, so `tls_failure` is
      // ignored. Each passes a flag that CertificateProblem handles, so the result is not null; a
      // new code here needs a matching flag there.
      return {CertificateProblem(WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA)};
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
      return {CertificateProblem(WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID)};
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      return {CertificateProblem(WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID)};
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
      return {CertificateProblem(WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED)};
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
      return {CertificateProblem(WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED)};
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
      return {CertificateProblem(WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT)};
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return {kHandshakeFailed};
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case WSAECONNRESET:
    case WSAECONNABORTED:
      return {"the connection to the server was reset or closed"};
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return {"the server's answer is not valid HTTP"};
    case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW:
      return {"the server's answer has too many header lines"};
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return {"Unsupported protocol"};
    case ERROR_WINHTTP_INVALID_URL:
      return {"URL using bad/illegal format or missing URL"};
    case ERROR_WINHTTP_OPERATION_CANCELLED:
      return {"the request was cancelled"};
    // Four different proxy discovery errors share one text; the number appended later still tells
    // them apart.
    case ERROR_WINHTTP_AUTO_PROXY_SERVICE_ERROR:
    case ERROR_WINHTTP_AUTODETECTION_FAILED:
    case ERROR_WINHTTP_BAD_AUTO_PROXY_SCRIPT:
    case ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT:
      return {"the system's proxy settings could not be read"};
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return {"out of memory"};
    default:
      break;
  }
  // Codes without an entry above get a description from the Windows error helper and the plain
  // kind.
  return {util::win32::DescribeWindowsError(code)};
}

}  // namespace

WinHttpFailure DescribeWinHttpError(unsigned long code, unsigned long tls_failure) {
  WinHttpFailure failure = Describe(code, tls_failure);
  // Appended here rather than in the table so that every branch carries the number: a time-out
  // reads "Timeout was reached (WinHTTP error 12002)". Socket errors get the same label with their
  // own number.
  failure.description += " (WinHTTP error " + std::to_string(code) + ")";
  return failure;
}

}  // namespace lumetra::platform
