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

#include "app/context.h"
#include "app/run_ended.h"
#include "support/scripted_transport.h"
#include "support/temp_dir.h"

namespace lumetra::deployments::testing {

using testsupport::ScriptedTransport;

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

// A configured account, string streams, the transport, and a clock that only moves when the
// code under test sleeps.
class DeploymentsTest : public ::testing::Test {
 protected:
  static constexpr int kReturned = -1;

  void SetUp() override {
    ctx_.settings.api_host = kVersionHost;
    transport_.version_answer = HttpResponse{404, ""};
    ctx_.account = Credentials{"api-key", "jwt-token", "user@example.com", kEndpoint, "realm-a"};
    ctx_.now = [this] { return clock_; };
    ctx_.sleep = [this](std::chrono::milliseconds pause) {
      sleeps_.push_back(pause);
      clock_ += pause;
    };
  }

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
  std::vector<SentRequest> Sent() const {
    std::vector<SentRequest> sent;
    for (const HttpRequest& request : transport_.requests) {
      SentRequest& one = sent.emplace_back();
      one.method = request.method;
      one.path = ScriptedTransport::PathOf(request.url);
      one.query = ScriptedTransport::QueryOf(request.url);
      for (const auto& [name, value] : request.headers) one.headers[name] = value;
      one.body = request.body;
    }
    return sent;
  }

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
