#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "util/http.h"

namespace testsupport {

// The one fake transport of the unit tests: answers from a script, records what it is asked to
// send. A request is answered, in this order of precedence:
//   - the version check (its URL names "/lumetractl/versions/"): `version_answer`;
//   - `answers`, taken in order while any are left;
//   - a route set with On/OnSequence (method and raw path): its queue of answers, taken in
//     order, the last one repeating;
//   - `otherwise`.
class ScriptedTransport : public lumetra::HttpTransport {
 public:
  using Answer = lumetra::Result<lumetra::HttpResponse>;

  ScriptedTransport() = default;
  // A transport whose every request but the version check gets `answer`.
  explicit ScriptedTransport(Answer answer) : otherwise(std::move(answer)) {}

  // One answer for a route, replacing what it had.
  void On(const std::string& method, const std::string& path, Answer answer) {
    OnSequence(method, path, {std::move(answer)});
  }
  void OnSequence(const std::string& method, const std::string& path, std::vector<Answer> queue) {
    routes_[method + " " + path] = {queue.begin(), queue.end()};
  }

  Answer Send(const lumetra::HttpRequest& request) override {
    all.push_back(request);
    if (request.url.find("/lumetractl/versions/") != std::string::npos) return version_answer;
    requests.push_back(request);
    if (on_send) on_send();
    if (!answers.empty()) {
      Answer answer = answers.front();
      answers.pop_front();
      return answer;
    }
    auto route = routes_.find(request.method + " " + PathOf(request.url));
    if (route == routes_.end()) return otherwise;
    Answer answer = route->second.front();
    if (route->second.size() > 1) route->second.pop_front();
    return answer;
  }

  // The raw path of `url` (still percent-encoded), without scheme, host and query.
  static std::string PathOf(const std::string& url) {
    const std::size_t scheme = url.find("://");
    const std::size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (start == std::string::npos) return "";
    return url.substr(start, url.find('?', start) - start);
  }
  // The raw query of `url`, without "?"; "" when it has none.
  static std::string QueryOf(const std::string& url) {
    const std::size_t question = url.find('?');
    return question == std::string::npos ? "" : url.substr(question + 1);
  }

  std::vector<lumetra::HttpRequest> all;       // every request, version checks included, in order
  std::vector<lumetra::HttpRequest> requests;  // the same without the version checks
  Answer version_answer = lumetra::HttpResponse{200, R"({"hasAnalysis": false})"};
  std::deque<Answer> answers;
  Answer otherwise = lumetra::HttpResponse{404, R"({"message": "no route"})"};
  std::function<void()> on_send;  // called for every request but the version checks

 private:
  std::map<std::string, std::deque<Answer>> routes_;
};

}  // namespace testsupport
