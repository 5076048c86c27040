#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/context.h"
#include "app/run_ended.h"
#include "commands/tree.h"
#include "config/store.h"
#include "crypto/libcrypto.h"
#include "platform/run_transport.h"
#include "util/program_start.h"
#include "util/standard_streams.h"

namespace {

// Shown by the Windows build when it was started from the desktop, where its console window
// would close before anyone could read a word.
constexpr const char* kStartedFromTheDesktop =
    "This is a command line tool.\n\nYou need to open cmd.exe and run it from there.\n";

}  // namespace

int main(int argc, char** argv) {
  // The only reading of the environment: everything below takes its settings from the context.
  lumetra::Settings settings = lumetra::ReadSettings(lumetra::util::ProcessEnvironment());
  if (settings.libcrypto) lumetra::crypto::ChooseLibCrypto(*settings.libcrypto);
  // Resolved before the command line is looked at.
  std::string config_dir = lumetra::config::GetConfigPath(settings);

  lumetra::util::StandardStreams streams;
  std::ostream& out = streams.out();
  std::ostream& err = streams.err();
  if (lumetra::util::StartedFromTheDesktop()) {
    err << kStartedFromTheDesktop;
    std::this_thread::sleep_for(std::chrono::seconds(5));
    return streams.Finish(1);
  }
  // The transport (and libcurl behind it) comes to life only when a command first needs it.
  std::unique_ptr<lumetra::HttpTransport> transport;
  lumetra::Context ctx(out, err, streams.in());
  ctx.WithSettings(std::move(settings))
      .WithTerminal(streams.out_is_terminal())
      .WithConfigDir(std::move(config_dir))
      .WithClock([] { return std::chrono::system_clock::now(); })
      .WithSleep([](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); })
      .WithHttp([&transport, &err, &ctx]() -> lumetra::HttpTransport& {
        if (!transport) transport = lumetra::platform::NewRunTransport(ctx.settings, err);
        return *transport;
      });

  std::vector<std::string> args = lumetra::util::CommandLineArguments(argc, argv);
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
