/*
 * Makes up the figures of a metrics answer from hashes instead of measurements. A hash of the
 * deployment's id sets its usual level, and a second hash over the id and the window shifts the
 * figures within it. Stopped deployments and empty windows are answered first; after that the
 * errors are derived from the executions, and Fixed turns the other figures into text with a unit.
 */
#include "sim/metrics.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "sim/rng.h"

namespace lumetra::sim {
namespace {

std::string Fixed(double value, const char* unit) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%s", value, unit);
  return text;
}

bool Running(const std::string& status) {
  return status != "SERVICE_ERROR" && status != "NOT_DEPLOYED" && status != "DELETING";
}

}  // namespace

Json ComputeMetrics(const Deployment& d, std::int64_t start, std::int64_t end) {
  const Json empty_figures = {{"avg", ""}, {"max", ""}, {"min", ""}};
  if (!Running(d.status) || end <= start) {
    return {{"cpu", empty_figures},
            {"memory", empty_figures},
            {"response_time", {{"avg", ""}, {"max", ""}, {"min", ""}}},
            {"executions", {{"total", 0}}},
            {"errors", {{"total", 0}}}};
  }
  const std::uint64_t base = StableHash(d.id);
  const std::uint64_t window =
      StableHash(d.id + "|" + std::to_string(start) + "|" + std::to_string(end));
  // A deployment with no replica up yet still counts as one, so its rate is never zero.
  const std::int64_t replicas = std::max<std::int64_t>(1, d.available);
  const std::int64_t per_minute = static_cast<std::int64_t>(3 + base % 40) * replicas;
  const std::int64_t seconds = end - start;
  // At a rate of 20 a minute, 3600 seconds give 1200, and the window hash adds 0 to 20 more.
  const std::int64_t executions =
      seconds * per_minute / 60 + static_cast<std::int64_t>(window % (per_minute + 1));
  const std::int64_t error_permille =
      d.status == "SERVICE_ACTIVE_BUT_DEGRADED" ? 80 : static_cast<std::int64_t>(base % 12);
  const std::int64_t errors = executions * error_permille / 1000;

  // The averages take differently shifted parts of the hashes, so they do not move in step. CPU
  // lies between 4.0 and 62.8, and 62.8 * 1.7 is above 100, hence the cap on its maximum below.
  const double cpu =
      4.0 + static_cast<double>((base >> 8) % 500) / 10.0 + static_cast<double>(window % 90) / 10.0;
  const double memory =
      180.0 + static_cast<double>((base >> 16) % 600) + static_cast<double>((window >> 8) % 64);
  const double response =
      40.0 + static_cast<double>((base >> 24) % 400) + static_cast<double>((window >> 16) % 50);
  return {{"cpu",
           {{"avg", Fixed(cpu, "%")},
            {"max", Fixed(std::min(100.0, cpu * 1.7), "%")},
            {"min", Fixed(cpu * 0.35, "%")}}},
          {"memory",
           {{"avg", Fixed(memory, " MiB")},
            {"max", Fixed(memory * 1.4, " MiB")},
            {"min", Fixed(memory * 0.8, " MiB")}}},
          {"response_time",
           {{"avg", Fixed(response, " ms")},
            {"max", Fixed(response * 3.2, " ms")},
            {"min", Fixed(response * 0.3, " ms")}}},
          {"executions", {{"total", executions}}},
          {"errors", {{"total", errors}}}};
}

}  // namespace lumetra::sim
