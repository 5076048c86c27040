#pragma once

#include <cstdint>
#include <string>

#include "json/decode.h"

// The platform's current metrics of one deployed pipeline. Figures are the texts the platform
// sends; the program neither parses nor converts them.
namespace lumetra::metrics {

struct Figures {
  std::string avg;
  std::string max;
  std::string min;
  void Decode(json::RecordReader& reader);
};

struct Total {
  std::int64_t total = 0;
  void Decode(json::RecordReader& reader);
};

struct Metrics {
  Figures cpu;
  Figures memory;
  Figures response_time;
  Total executions;
  Total errors;
  void Decode(json::RecordReader& reader);
};

struct MetricsResponse {
  static constexpr const char* kTypeName = "MetricsResponse";
  std::string realm;
  std::string environment;
  std::string pipeline_name;
  std::int64_t pipeline_version_major = 0;
  std::string deployment_id;
  std::string status;  // deployment status key
  Metrics metrics;
  void Decode(json::RecordReader& reader);
};

}  // namespace lumetra::metrics
