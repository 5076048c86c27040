#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace lumetra::sim {

struct ServeOptions {
  int port = 8787;  // 0: any free port
  bool tls = false;
  std::string state_file;  // empty: nothing is kept after the run
  std::int64_t seed_size = 24;
  bool deprecate = false;
  std::int64_t tick_ms = 3000;  // one step of a changing deployment (one replica coming up)
};

// Serves on 127.0.0.1 until SIGINT or SIGTERM. Prints the URL and the settings for the client on
// `out` first, and problems (contract violations among them) on `err`. Returns the exit status.
int Serve(const ServeOptions& options, std::ostream& out, std::ostream& err);

}  // namespace lumetra::sim
