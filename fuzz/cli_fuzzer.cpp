// The command line: the flag parser, the command walk, completion and the whole run of a command
// line on the program's own command tree (no account stored, a platform that refuses every
// connection). Arguments are the input's NUL-separated pieces.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/run_ended.h"
#include "cli/completion.h"
#include "cli/flag_parser.h"
#include "cli/framework.h"
#include "cli/help.h"
#include "cli/suggestions.h"
#include "cli/walk.h"
#include "commands/tree.h"
#include "config/store.h"
#include "fuzz_input.h"
#include "scratch_files.h"
#include "util/http.h"

namespace {

using lumetra::fuzz::FuzzInput;

class RefusingTransport : public lumetra::HttpTransport {
 public:
  lumetra::Result<lumetra::HttpResponse> Send(const lumetra::HttpRequest& request) override {
    return lumetra::Error("connection refused: " + request.url,
                          lumetra::ErrorKind::kConnectionRefused);
  }
};

std::string& ConfigDir() {
  static std::string dir;
  return dir;
}

// A plain decimal integer without a needless sign or leading zero.
bool IsCanonicalDecimal(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || (digits.front() == '0' && (digits.size() > 1 || text != digits))) {
    return false;
  }
  return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ConfigDir() = lumetra::fuzz::MakeScratchDirectory("cli");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint8_t choice = input.Byte();
  const std::vector<std::string> args = input.Pieces();

  for (const std::string& arg : args) {
    lumetra::Result<std::int64_t> number = cli::ParseIntValue(arg);
    if (number && IsCanonicalDecimal(arg)) FUZZ_CHECK(std::to_string(*number) == arg);
    (void)cli::ParseBoolValue(arg);
  }

  // Every run starts from an empty configuration directory.
  const std::string& dir = ConfigDir();
  unlink(lumetra::config::AccountFilePath(dir).c_str());
  unlink(lumetra::config::VersionFilePath(dir).c_str());

  std::ostringstream out, err;
  std::istringstream in(choice & 1 ? "y\nuser@example.com\n" : "");
  RefusingTransport transport;
  lumetra::Context ctx = lumetra::Context(out, err, in).WithConfigDir(dir);
  ctx.now = [] { return std::chrono::system_clock::time_point(std::chrono::hours(480'000)); };
  ctx.sleep = [](std::chrono::milliseconds) {};
  ctx.http = [&transport]() -> lumetra::HttpTransport& { return transport; };
  std::unique_ptr<cli::Command> root = lumetra::commands::NewCommandTree(ctx);

  if (!args.empty()) {
    (void)cli::Complete(*root, std::vector<std::string>(args.begin(), args.end() - 1), args.back());
    (void)cli::SuggestionsFor(*root, args.front());
  }
  const std::vector<std::string> words = cli::CommandWords(*root, args);
  cli::Found found = cli::FindCommand(*root, args);
  FUZZ_CHECK(found.command != nullptr);
  FUZZ_CHECK(found.args.size() <= args.size());
  (void)cli::HelpText(*found.command);
  lumetra::Result<cli::Invocation> line = cli::ParseCommandLine(*found.command, found.args);
  if (line) {
    FUZZ_CHECK(line->args().size() <= found.args.size());
    (void)cli::Framework::CheckRequiredFlags(*line);
    (void)cli::Framework::CheckFlagGroups(*line);
  }

  // The whole run, except the command that replaces the program itself.
  if (found.command->Name() == "update") return 0;
  root = lumetra::commands::NewCommandTree(ctx);
  try {
    (void)root->Execute(args, out, err);
  } catch (const lumetra::RunEnded&) {
  }
  return 0;
}
