#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace lumetra::config {

// Hands out generated auth IDs: "account-" followed by one more than the highest number among the
// auth IDs seen that read as "account-N". When that number is already the largest 64-bit one, the
// next ID is the lowest "account-N" (N >= 0) not yet seen. Either way an ID never repeats one seen
// or handed out before.
class AuthIdGenerator {
 public:
  void See(const std::string& auth_id);
  std::string Next();

 private:
  std::int64_t highest_ = -1;
  std::set<std::string> taken_;
};

}  // namespace lumetra::config
