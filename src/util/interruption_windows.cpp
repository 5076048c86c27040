#include <windows.h>

#include <condition_variable>
#include <mutex>

#include "util/interruption.h"

namespace lumetra::util {
namespace {

// The holders of the whole process. Windows runs a console control handler on a thread of its
// own: while anything is held, the handler waits for the last holder, then passes the event on
// (FALSE), so that the default handler ends the process as it would have at once.
std::mutex held_mutex;
std::condition_variable released;
int holders = 0;

BOOL WINAPI WaitWhileHeld(DWORD /*event*/) {
  std::unique_lock<std::mutex> lock(held_mutex);
  released.wait(lock, [] { return holders == 0; });
  return FALSE;
}

}  // namespace

struct HeldInterruptions::Saved {};

HeldInterruptions::HeldInterruptions() {
  // Added once, for the life of the process: it stands aside while nothing is held.
  static const bool added = SetConsoleCtrlHandler(WaitWhileHeld, TRUE) != 0;
  (void)added;
  std::lock_guard<std::mutex> lock(held_mutex);
  ++holders;
}

HeldInterruptions::~HeldInterruptions() {
  {
    std::lock_guard<std::mutex> lock(held_mutex);
    --holders;
  }
  released.notify_all();
}

}  // namespace lumetra::util
