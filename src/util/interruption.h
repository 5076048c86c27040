#pragma once

#include <memory>

namespace lumetra::util {

// Holds back, while one lives, what would end the run from outside: SIGINT, SIGTERM and SIGHUP
// on POSIX systems; Ctrl+C, Ctrl+Break and the closing of the console on Windows. One that arrives
// meanwhile takes effect when the last holder ends: a file holding secrets that exists only for
// that time is then gone (renamed into place or removed).
class HeldInterruptions {
 public:
  HeldInterruptions();
  ~HeldInterruptions();
  HeldInterruptions(const HeldInterruptions&) = delete;
  HeldInterruptions& operator=(const HeldInterruptions&) = delete;

 private:
  struct Saved;  // what each system's half puts back
  std::unique_ptr<Saved> saved_;
};

}  // namespace lumetra::util
