#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "util/version.h"

namespace testsupport {

struct RecordedRequest {
  std::string method;
  std::string path;   // raw, as sent (still percent-encoded), without the query
  std::string query;  // raw, as sent, without "?"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The first value of a header (name compared ignoring case), or "" when absent.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
  // The headers of this request, by name, without Host and Connection: the HTTP library writes
  // those, not the program's request (WinHTTP always adds "Connection: Keep-Alive", a header
  // for this one hop).
  std::map<std::string, std::string> RequestHeaders() const;
};

struct FakeResponse {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::chrono::milliseconds delay{0};  // wait before answering (stalling routes)
  std::vector<std::pair<std::string, std::string>> headers = {};  // more headers (Location...)
  bool chunked = false;  // the body goes in chunks of 64 KiB, without Content-Length
};

// A real HTTP (or HTTPS) server on 127.0.0.1 with scripted routes. It records every request in
// order. The version check route answers 200 {"hasAnalysis": false} unless scripted; an unknown
// route answers 404 {"message": "no route"}.
class FakePlatform {
 public:
  using Handler = std::function<FakeResponse(const RecordedRequest&)>;

  FakePlatform();  // HTTP
  // HTTPS with a certificate for 127.0.0.1 made at construction; cert_file() names its PEM file.
  static std::unique_ptr<FakePlatform> Https();
  ~FakePlatform();

  std::string url() const;  // "http://127.0.0.1:PORT" (https:// for the TLS variant)
  std::string cert_file() const;

  // Routes match the method and the raw path exactly; the last one set wins.
  void On(const std::string& method, const std::string& path, FakeResponse response);
  void On(const std::string& method, const std::string& path, Handler handler);
  void SetVersionCheck(FakeResponse response);

  // Every request received, in order; WithoutVersionChecks leaves out the version-check calls.
  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> RequestsWithoutVersionChecks() const;
  int connections() const;  // TCP connections accepted so far

  static inline const std::string kVersionCheckPath =
      std::string("/pipeline/lumetra/v1/design/lumetractl/versions/") + lumetra::kProgramVersion +
      "/check";

 private:
  struct Impl;
  explicit FakePlatform(bool https);
  std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
