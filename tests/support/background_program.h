#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace testsupport {

// A program running beside the test (a server), its standard output and error going to files.
// The destructor kills it when it still runs.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::string& program, const std::vector<std::string>& args);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  // The rest of the first output line that starts with `prefix`, once it is there; "" when the
  // program ends or `limit` passes first.
  std::string WaitForLine(const std::string& prefix, std::chrono::milliseconds limit);
  // Sends the signal and waits for the end: the exit status, or 128 + the signal's number.
  int Stop(int signal_number);

  std::string out() const { return ReadFile(dir_.File("out")); }
  std::string err() const { return ReadFile(dir_.File("err")); }

 private:
  TempDir dir_;
  int pid_ = -1;
  int ended_status_ = -1;  // when it ended on its own
};

}  // namespace testsupport
