// In-process runs of the deployment operations over a scripted transport, a driven clock and a
// configured account. Shared by the deployments_*_test.cpp files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "util/context.h"
#include "util/run_ended.h"

namespace lumetra::deployments::testing {

constexpr const char* kEndpoint = "http://platform.test";
constexpr const char* kVersionHost = "http://versions.test";

// One request as the platform would see it (the version checks are left out).
struct SentRequest {
  std::string method;
  std::string path;   // raw, still percent-encoded
  std::string query;  // raw, without "?"
  std::map<std::string, std::string> headers;
  std::string body;
};

// Answers routes by method and raw path. A route holds a queue of answers, taken in order; its
// last answer repeats. An unknown route answers 404 {"message": "no route"}.
class ScriptedTransport : public HttpTransport {
 public:
  // One answer for a route, replacing what it had.
  void On(const std::string& method, const std::string& path, Result<HttpResponse> answer) {
    OnSequence(method, path, {std::move(answer)});
  }
  void OnSequence(const std::string& method, const std::string& path,
                  std::vector<Result<HttpResponse>> answers) {
    routes_[method + " " + path] = {answers.begin(), answers.end()};
  }

  Result<HttpResponse> Send(const HttpRequest& request) override {
    if (request.url.rfind(kVersionHost, 0) == 0) return version_answer;
    SentRequest sent;
    sent.method = request.method;
    std::string rest = request.url.substr(
        request.url.rfind(kEndpoint, 0) == 0 ? std::string(kEndpoint).size() : 0);
    const std::size_t question = rest.find('?');
    sent.path = rest.substr(0, question);
    if (question != std::string::npos) sent.query = rest.substr(question + 1);
    for (const auto& [name, value] : request.headers) sent.headers[name] = value;
    sent.body = request.body;
    requests.push_back(sent);

    auto route = routes_.find(sent.method + " " + sent.path);
    if (route == routes_.end()) return HttpResponse{404, R"({"message": "no route"})"};
    Result<HttpResponse> answer = route->second.front();
    if (route->second.size() > 1) route->second.pop_front();
    return answer;
  }

  std::vector<SentRequest> requests;
  Result<HttpResponse> version_answer = HttpResponse{404, ""};

 private:
  std::map<std::string, std::deque<Result<HttpResponse>>> routes_;
};

// A configured account, string streams, the transport, and a clock that only moves when the
// code under test sleeps.
class DeploymentsTest : public ::testing::Test {
 protected:
  static constexpr int kReturned = -1;

  void SetUp() override {
    setenv("LUMETRACTL_API_HOST", kVersionHost, 1);
    home_.WriteDefaultAccount(kEndpoint);
    ctx_.credentials = {"api-key", "jwt-token", "user@example.com", kEndpoint, "realm-a"};
    ctx_.now = [this] { return clock_; };
    ctx_.sleep = [this](std::chrono::milliseconds pause) {
      sleeps_.push_back(pause);
      clock_ += pause;
    };
  }
  void TearDown() override { unsetenv("LUMETRACTL_API_HOST"); }

  // Runs `operation`; the exit status it ended the run with, or kReturned.
  int Run(const std::function<void()>& operation) {
    try {
      operation();
    } catch (const RunEnded& ended) {
      return ended.status;
    }
    return kReturned;
  }

  std::string Out() const { return out_.str(); }
  const std::vector<SentRequest>& Sent() const { return transport_.requests; }

  testsupport::ConfigHome home_;
  ScriptedTransport transport_;
  std::ostringstream out_, err_;
  std::istringstream in_;
  std::chrono::system_clock::time_point clock_ =
      std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
  std::vector<std::chrono::milliseconds> sleeps_;
  Context ctx_ =
      Context(out_, err_, in_).WithConfigDir(home_.config_dir()).WithTransport(transport_);
};

}  // namespace lumetra::deployments::testing
