/*
 * Polls one deployment until it completes, fails or runs out of time, rewriting the same screen
 * area each round. A round sleeps first, then prints the clock and the listing, and tests the
 * listing's label and replica text for an outcome. The loop has no exit of its own: each outcome
 * goes through EndWith.
 */
#include "deployments/wait.h"

#include <chrono>
#include <ostream>

#include "app/run_ended.h"
#include "deployments/listing.h"
#include "output/printer.h"
#include "output/terminal_writer.h"
#include "util/strings.h"

namespace lumetra::deployments {
namespace {

constexpr std::chrono::seconds kTimeout{300};

std::int64_t EpochMillis(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

}  // namespace

bool DeploymentComplete(const std::string& label, const std::string& available_replicas) {
  if (label != "Deployed") return false;
  const std::vector<std::string> parts = util::Split(available_replicas, "/");
  // Compared as text: "3/3" is complete, "2/3" is not.
  return parts.size() >= 2 && parts[0] == parts[1];
}

void WaitForDeployment(Context& ctx, const std::string& realm, const std::string& environment,
                       const std::string& deployment_id) {
  output::TerminalWriter terminal(ctx.out, ctx.stdout_is_terminal);
  terminal.Clear();
  const auto deadline = ctx.now() + kTimeout;
  while (true) {
    ctx.sleep(ctx.settings.DeploymentPollInterval());
    terminal.MoveCursor(1, 1);
    ctx.out << output::ConvertEpochToDateFormated(EpochMillis(ctx.now()), "%Y.%m.%d %H:%M:%S")
            << "\n";
    const ListingResult shown = GetDeployment(
        ctx, {.realm = realm, .environment = environment, .deployment_id = deployment_id}, false);
    if (shown.label == "Error") EndWith(ctx, "Aborted: an error in the process and deployment", 0);
    if (DeploymentComplete(shown.label, shown.available_replicas)) {
      EndWith(ctx, "Successful deployment", 0);
    }
    // Tested after the outcomes, so a deployment found complete past the deadline still counts as
    // successful.
    if (deadline < ctx.now()) EndWith(ctx, "Aborted: timeout exceeded", 0);
    terminal.Flush();
  }
}

}  // namespace lumetra::deployments
