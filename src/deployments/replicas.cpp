/*
 * Checks the replica options typed on the command line. The strict number parser returns its error
 * as a value, while the rule check ends the run at the first broken rule. It looks at presence
 * first, then the minimum, then the maximum, because the last comparison needs both numbers.
 */
#include "deployments/replicas.h"

#include <charconv>
#include <ostream>

#include "app/run_ended.h"
#include "util/strings.h"

namespace lumetra::deployments {
Result<std::int64_t> ParseReplicaCount(const std::string& flag, const std::string& text) {
  auto rejected = [&](const char* reason) {
    return Error("Error: invalid value " + util::Quote(text) + " for --" + flag + ": " + reason);
  };
  std::string_view digits = text;
  // from_chars accepts a leading minus but no plus, so the sign is taken off here and only a minus
  // is put back: "+5" is parsed as "5".
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return rejected("invalid syntax");
  // A second sign, as in "+-5", a space or a decimal point is caught here.
  for (char c : digits) {
    if (c < '0' || c > '9') return rejected("invalid syntax");
  }
  // Parse with the sign so the most negative value still fits.
  std::string signed_digits = (negative ? "-" : "") + std::string(digits);
  std::int64_t value = 0;
  auto [end, ec] =
      std::from_chars(signed_digits.data(), signed_digits.data() + signed_digits.size(), value);
  if (ec == std::errc::result_out_of_range) return rejected("value out of range");
  if (ec != std::errc() || end != signed_digits.data() + signed_digits.size()) {
    return rejected("invalid syntax");
  }
  return value;
}

void checkIfReplicasConfigsAreValid(Context& ctx, std::string& replicas,
                                    const std::string& min_replicas,
                                    const std::string& max_replicas) {
  // With neither option given, `replicas` keeps its value.
  if (min_replicas.empty() && max_replicas.empty()) return;
  replicas.clear();
  if (max_replicas.empty())
    EndWith(ctx, "Error: --minReplicas should be defined only with --maxReplicas", 1);
  if (min_replicas.empty())
    EndWith(ctx, "Error: --maxReplicas should be defined only with --minReplicas", 1);

  Result<std::int64_t> minimum = ParseReplicaCount("minReplicas", min_replicas);
  OrEnd(ctx, minimum, 1);
  if (*minimum < 0) EndWith(ctx, "Error: --minReplicas should be at least 0", 1);

  Result<std::int64_t> maximum = ParseReplicaCount("maxReplicas", max_replicas);
  OrEnd(ctx, maximum, 1);
  // maximum < minimum + 1, written so that a minimum at the top of the range cannot overflow.
  if (*maximum <= *minimum) {
    EndWith(ctx, "Error: --maxReplicas should be at least minReplicas + 1", 1);
  }
  // Together the rules leave a minimum of 0 to 998 and a maximum of 1 to 999; 999 with 1000 passes
  // the comparison above and fails here.
  if (*maximum > 999) EndWith(ctx, "Error: --maxReplicas should be at most 999", 1);
}

}  // namespace lumetra::deployments
