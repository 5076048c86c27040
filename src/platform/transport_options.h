#pragma once

#include <cstdint>
#include <string>

#include "app/settings.h"

namespace lumetra::platform {

// The largest answer body a request accepts (256 MiB): a larger one stops the request, so that
// an endless answer cannot take the machine's memory.
constexpr std::uint64_t kMaxAnswerBytes = std::uint64_t{256} << 20;

// What the run's settings tell the system's transport.
struct TransportOptions {
  std::uint64_t max_answer_bytes = kMaxAnswerBytes;
  std::string ssl_cert_file{};  // extra trust anchors, when set
  std::string ssl_cert_dir{};
  std::string library{};  // the file name of the HTTP library to open; empty for the usual one
  // The proxies, for a transport that does not read them from the environment itself.
  std::string http_proxy{};
  std::string https_proxy{};
  std::string all_proxy{};
  std::string no_proxy{};
};

TransportOptions TransportOptionsFrom(const Settings& settings);

}  // namespace lumetra::platform
