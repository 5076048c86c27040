#pragma once

namespace lumetra {

// Thrown to end the run with an exit status; only main catches it. Operations that must
// "end the process with status N" call EndRun(N), so they stay testable in process.
struct RunEnded {
  int status;
};

[[noreturn]] inline void EndRun(int status) {
  throw RunEnded{status};
}

}  // namespace lumetra
