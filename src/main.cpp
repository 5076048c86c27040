#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/context.h"
#include "app/run_ended.h"
#include "commands/tree.h"
#include "config/store.h"
#include "platform/curl_transport.h"
#include "util/standard_streams.h"

int main(int argc, char** argv) {
  // Resolved before the command line is looked at.
  std::string config_dir = lumetra::config::GetConfigPath();

  // The transport (and libcurl behind it) comes to life only when a command first needs it.
  lumetra::util::StandardStreams streams;
  std::ostream& out = streams.out();
  std::ostream& err = streams.err();
  std::unique_ptr<lumetra::HttpTransport> transport;
  lumetra::Context ctx(out, err, streams.in());
  ctx.WithTerminal(isatty(STDOUT_FILENO) == 1)
      .WithConfigDir(std::move(config_dir))
      .WithClock([] { return std::chrono::system_clock::now(); })
      .WithSleep([](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); })
      .WithHttp([&transport, &err]() -> lumetra::HttpTransport& {
        if (!transport) transport = lumetra::platform::NewRunTransport(err);
        return *transport;
      });

  std::vector<std::string> args(argv + 1, argv + argc);
  int status = 0;
  try {
    // Never torn down: freeing the tree's many small parts would cost a short command a sixth
    // of its run just before the process ends anyway. Held here, it stays reachable for leak
    // checkers.
    static cli::Command* const root = lumetra::commands::NewCommandTree(ctx).release();
    if (lumetra::MaybeError error = root->Execute(args, out, err)) {
      out << error->message() << "\n";
      status = 1;
    }
  } catch (const lumetra::RunEnded& ended) {
    status = ended.status;
  }
  return streams.Finish(status);
}
