// The simulator program (lumetractl-sim) given inputs it must refuse: a state
// file that is no file, bytes that are no text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace {

using testsupport::RunProgram;
using testsupport::RunResult;
using testsupport::TempDir;

TEST(SimInputs, StateFileMustBeARegularFile) {
  TempDir dir;
  const std::string fifo = dir.File("state.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  testsupport::RunOptions options;
  options.time_limit = std::chrono::seconds(15);  // a time-out for a hung simulator
  const RunResult run =
      RunProgram(LUMETRACTL_SIM_BIN, {"serve", "--port", "0", "--state", fifo}, options);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(run.err, "lumetractl-sim: open " + fifo + ": not a regular file\n");
}

}  // namespace
