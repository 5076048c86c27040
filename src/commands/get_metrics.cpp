/*
 * Declares the `metrics` command, which gathers a pipeline, an environment and a time range into a
 * MetricsQuery for metrics::GetMetrics. Flag rules refuse clashing dates, and the handler adds a
 * check that they do not cover.
 */
#include "commands/commands.h"
#include "metrics/report.h"

namespace lumetra::commands {
namespace {

constexpr std::string_view kAliases[] = {"metrics"};

void Define(cli::Command& command, Context& ctx) {
  cli::FlagSet& flags = command.PersistentFlags();
  flags.String("pipeline-name", '\0', "", "search metrics for pipeline by name");
  flags.String("pipeline-version", '\0', "", "search metrics for pipeline by version major");
  flags.String("from", '\0', "", "filter metrics by from datetime");
  flags.String("to", '\0', "now", "filter metrics to datetime");
  flags.String("relative-date", '\0', "", "filter metrics by relative date");
  flags.String("environment", 'e', "test", "filter pipeline metrics by environment");
  flags.Bool("output", 'o', false, "return JSON instead of formatted data");
  command.MarkFlagRequired("pipeline-name");
  command.MarkFlagRequired("pipeline-version");
  // Two pairs are used rather than one group of three, since `from` and `to` may be combined. Only
  // the relative date excludes them.
  command.MarkFlagsMutuallyExclusive({"from", "relative-date"});
  command.MarkFlagsMutuallyExclusive({"to", "relative-date"});
  command.RunE([&ctx](const cli::Invocation& run) -> MaybeError {
    metrics::MetricsQuery query;
    query.pipeline_name = run.GetString("pipeline-name");
    query.pipeline_version = run.GetString("pipeline-version");
    query.from = run.GetString("from");
    // Holds "now" when the flag is left out, even if a relative date is used.
    query.to = run.GetString("to");
    query.relative_date = run.GetString("relative-date");
    query.environment = run.GetString("environment");
    query.as_json = run.GetBool("output");
    // Changed tells a typed `to` from its default "now". Without it, a command with no date flags
    // would fail here, although only an end date typed without a start is meant to.
    if (run.Changed("to") && !query.to.empty() && query.from.empty() &&
        query.relative_date.empty()) {
      return Error("the 'from' flag is required when 'to' is provided");
    }
    metrics::GetMetrics(ctx, query);
    // An empty result reports success to the command layer.
    return std::nullopt;
  });
}

}  // namespace

void AddGetMetricsCommand(cli::Command& parent, Context& ctx) {
  parent.Declare({.use = "metrics", .short_help = "Get metrics from pipeline", .aliases = kAliases},
                 [&ctx](cli::Command& command) { Define(command, ctx); });
}

}  // namespace lumetra::commands
