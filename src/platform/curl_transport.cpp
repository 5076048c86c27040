/*
 * Sends HTTP requests through one libcurl easy handle that is created on the first request and
 * reused, so that connections can stay open between requests. Send checks the headers, opens the
 * library, sets the options, performs the transfer, turns the outcome into a response or a sorted
 * error, and resets the handle. The options point at locals of Send and at the request, so these
 * must live until the reset. An easy handle serves one transfer at a time, so calls to Send on one
 * transport must not overlap.
 */
#include "platform/curl_transport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/curl_library.h"
#include "util/redact.h"
#include "util/strings.h"

namespace lumetra::platform {
namespace {

// curl's data is not NUL-terminated, so the length comes from size * count. Returning any other
// number would make curl abort the transfer with CURLE_WRITE_ERROR.
size_t AppendBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

bool HoldsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

bool HoldsNul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

// Owns the header list of one request.
class HeaderList {
 public:
  explicit HeaderList(const CurlApi& api) : api_(api) {}
  // curl accepts a null list here, so an empty HeaderList needs no check.
  ~HeaderList() { api_.slist_free_all(list_); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;

  bool Add(const std::string& line) {
    // slist_append copies the line and returns null on failure without touching the old list.
    // Keeping list_ until the result is known lets the destructor still free it.
    curl_slist* grown = api_.slist_append(list_, line.c_str());
    if (grown == nullptr) return false;
    list_ = grown;
    return true;
  }
  curl_slist* get() const { return list_; }

 private:
  const CurlApi& api_;
  curl_slist* list_ = nullptr;
};

class CurlTransport : public HttpTransport {
 public:
  ~CurlTransport() override {
    if (handle_ != nullptr) api_->easy_cleanup(handle_);
  }

  Result<HttpResponse> Send(const HttpRequest& request) override {
    // Runs before Open, so a request with a bad header is refused without loading libcurl.
    if (MaybeError unsafe = CheckHeaders(request)) return *unsafe;
    if (MaybeError failed = Open()) return *failed;
    const CurlApi& api = *api_;

    // curl keeps only a pointer to this list, so it must outlive easy_perform.
    HeaderList headers(api);
    if (!BuildHeaders(request, headers)) return Error("cannot send the request: out of memory");

    std::string body;
    char error_text[CURL_ERROR_SIZE] = {};
    api.easy_setopt(handle_, CURLOPT_URL, request.url.c_str());
    api.easy_setopt(handle_, CURLOPT_PATH_AS_IS, 1L);  // no dot-segment removal
    api.easy_setopt(handle_, CURLOPT_ERRORBUFFER, error_text);
    // Keeps curl from using signals for its timeouts, which would affect the whole process.
    api.easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api.easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(handle_, CURLOPT_MAXREDIRS, 10L);
    api.easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    // An unset or empty variable leaves curl's default trust store in place. Set again for each
    // request because easy_reset clears it.
    if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') {
      api.easy_setopt(handle_, CURLOPT_CAINFO, file);
    }
    if (const char* dir = std::getenv("SSL_CERT_DIR"); dir != nullptr && *dir != '\0') {
      api.easy_setopt(handle_, CURLOPT_CAPATH, dir);
    }
    // 0 is curl's "no limit"; a given limit is at least one millisecond.
    long timeout_ms =
        request.timeout ? std::max(1L, static_cast<long>(request.timeout->count())) : 0L;
    // A limit of 0 ms is passed as 1, 2500 ms as 2500, and no limit as 0.
    api.easy_setopt(handle_, CURLOPT_TIMEOUT_MS, timeout_ms);
    api.easy_setopt(handle_, CURLOPT_HTTPHEADER, headers.get());
    api.easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &AppendBody);
    api.easy_setopt(handle_, CURLOPT_WRITEDATA, &body);
    SetMethodAndBody(request);

    CURLcode code = api.easy_perform(handle_);
    Result<HttpResponse> result = HttpResponse{};
    // An HTTP status such as 404 still gives CURLE_OK and is returned as a response. After a real
    // failure, the part of the body already received is dropped. Failure reads the system error
    // from the handle, so it must run before easy_reset.
    if (code != CURLE_OK) {
      result = Failure(request, code, error_text);
    } else {
      api.easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &result->status);
      result->body = std::move(body);
    }
    // Clears this request's options (the handle must keep no pointer into this call's buffers)
    // but keeps the open connections for the next request.
    api.easy_reset(handle_);
    return result;
  }

 private:
  MaybeError Open() {
    if (handle_ != nullptr) return std::nullopt;
    Result<const CurlApi*> api = LoadCurl();
    if (!api) return api.error();
    api_ = *api;
    handle_ = api_->easy_init();
    if (handle_ == nullptr) return Error("cannot send the request: libcurl failed to start");
    return std::nullopt;
  }

  // A header value with a line break would let it smuggle further headers into the request, and
  // one with a NUL would be cut short; refuse it without showing the value (it may be a
  // credential).
  static MaybeError CheckHeaders(const HttpRequest& request) {
    for (const auto& [name, value] : request.headers) {
      // A colon would move the point where the value starts: name "X:Y" with value "1" would be
      // sent as "X:Y: 1", which reads as header X with value "Y: 1".
      if (name.empty() || name.find(':') != std::string::npos || HoldsLineBreak(name) ||
          HoldsNul(name)) {
        return Error("cannot send the request: invalid header name " + util::Quote(name));
      }
      // The name has passed the check above, so the messages below can show it unquoted.
      if (HoldsNul(value)) {
        return Error("cannot send the request: the value of the " + name +
                     " header holds a NUL character");
      }
      if (HoldsLineBreak(value)) {
        return Error("cannot send the request: the value of the " + name +
                     " header holds a line break");
      }
    }
    return std::nullopt;
  }

  // Exactly the given headers: curl's own Accept, Expect and form Content-Type are removed
  // unless the caller sets them. "Name;" is curl's way of sending an empty value.
  static bool BuildHeaders(const HttpRequest& request, HeaderList& list) {
    // Names are compared without regard to case, so a caller's "content-type" also stops
    // "Content-Type:" from being added below.
    bool accept = false, expect = false, content_type = false;
    for (const auto& [name, value] : request.headers) {
      accept = accept || util::EqualsIgnoreCase(name, "Accept");
      expect = expect || util::EqualsIgnoreCase(name, "Expect");
      content_type = content_type || util::EqualsIgnoreCase(name, "Content-Type");
      if (!list.Add(value.empty() ? name + ";" : name + ": " + value)) return false;
    }
    return (accept || list.Add("Accept:")) && (expect || list.Add("Expect:")) &&
           (content_type || list.Add("Content-Type:"));
  }

  void SetMethodAndBody(const HttpRequest& request) {
    const CurlApi& api = *api_;
    const std::string& method = request.method;
    if (method == "GET" && request.body.empty()) {
      api.easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
      return;
    }
    // With HEAD set only as a custom method name, curl would wait for a body that never comes.
    if (method == "HEAD") {
      api.easy_setopt(handle_, CURLOPT_NOBODY, 1L);
      return;
    }
    // POST, PUT and PATCH take this path even with an empty body, and so announce a length of 0.
    bool sends_body =
        !request.body.empty() || method == "POST" || method == "PUT" || method == "PATCH";
    if (sends_body) {
      // The explicit length lets the body hold NUL bytes, since curl would otherwise measure it
      // with strlen. curl does not copy the body either, so request.body must stay unchanged until
      // the transfer ends.
      api.easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE,
                      static_cast<curl_off_t>(request.body.size()));
      api.easy_setopt(handle_, CURLOPT_POSTFIELDS, request.body.data());
    }
    // This replaces only the method's name. A PUT with a body is set up as a POST and renamed, a
    // GET with a body likewise, and a DELETE without one is a renamed GET.
    if (method != "POST") api.easy_setopt(handle_, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  // Sorts the failure by curl's result and the system error; the message keeps curl's own
  // description and the URL.
  Error Failure(const HttpRequest& request, CURLcode code, const char* error_text) {
    const CurlApi& api = *api_;
    ErrorKind kind = ErrorKind::kPlain;
    // Only a refused connection gets its own kind here; other connect errors, such as an
    // unreachable host, stay kPlain.
    if (code == CURLE_COULDNT_CONNECT) {
      long os_error = 0;
      api.easy_getinfo(handle_, CURLINFO_OS_ERRNO, &os_error);
      if (os_error == ECONNREFUSED) kind = ErrorKind::kConnectionRefused;
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      kind = ErrorKind::kTimeout;
    } else if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY) {
      kind = ErrorKind::kNameLookup;
    }
    std::string description = api.easy_strerror(code);
    // The buffer stays empty when curl has no detail to give, and text equal to the general
    // description is not repeated.
    if (error_text[0] != '\0' && description != error_text) {
      description += " (" + std::string(error_text) + ")";
    }
    return Error(
        request.method + " " + util::Quote(util::RedactPassword(request.url)) + ": " + description,
        kind);
  }

  // Set before handle_, so a non-null handle_ means api_ can be used; the destructor relies on
  // this.
  const CurlApi* api_ = nullptr;
  CURL* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<HttpTransport> NewCurlTransport() {
  return std::make_unique<CurlTransport>();
}

}  // namespace lumetra::platform
