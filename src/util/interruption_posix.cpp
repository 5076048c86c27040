/*
 * Blocks the three signals for the calling thread while an object lives, then restores exactly the
 * mask it found, so nested holders keep them blocked.
 */
#include <signal.h>

#include "util/interruption.h"

namespace lumetra::util {

struct HeldInterruptions::Saved {
  sigset_t mask{};
};

HeldInterruptions::HeldInterruptions() : saved_(std::make_unique<Saved>()) {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGTERM);
  sigaddset(&held, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &held, &saved_->mask);
}

HeldInterruptions::~HeldInterruptions() {
  pthread_sigmask(SIG_SETMASK, &saved_->mask, nullptr);
}

}  // namespace lumetra::util
