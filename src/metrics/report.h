#pragma once

#include <string>

#include "app/context.h"
#include "metrics/dates.h"
#include "metrics/records.h"
#include "output/printer.h"
#include "platform/request.h"

// The metrics report of one deployed pipeline over a time window.
namespace lumetra::metrics {

struct MetricsQuery {
  std::string pipeline_name;
  std::string pipeline_version;
  std::string from;
  std::string to;
  std::string relative_date;
  std::string environment;
  bool as_json = false;
};

// The text of a version up to its first "." ("3.2" -> "3").
std::string VersionMajor(const std::string& pipeline_version);

// GET ".../metrics/current" of the current realm for the pipeline, environment and window.
platform::ApiRequest MetricsRequest(const Context& ctx, const MetricsQuery& query,
                                    const TimeWindow& window);

// The thirteen columns, the seven "n/a" placeholders and the one row.
output::Headers MetricsHeaders();
output::Headers MetricsPlaceholders();
output::Value MetricsRow(const MetricsResponse& response);

// The whole report. Reads the clock once: the window's "now" and the moment it is checked
// against are the same instant. A refused date or window prints its message (status 0, nothing
// sent); a failed request prints the request layer's message and ends the run with status 1; an
// undecodable answer prints "Error parsing JSON: ..." (status 1 with JSON output, else 0).
void GetMetrics(Context& ctx, const MetricsQuery& query);

}  // namespace lumetra::metrics
