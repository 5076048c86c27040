/*
 * Copies the settings into the transport's options, replacing an absent size limit or library name
 * with its default. The initializers must keep the order in which TransportOptions declares its
 * fields.
 */
#include "platform/transport_options.h"

namespace lumetra::platform {

TransportOptions TransportOptionsFrom(const Settings& settings) {
  return TransportOptions{
      .max_answer_bytes = settings.test_max_answer_bytes.value_or(kMaxAnswerBytes),
      .ssl_cert_file = settings.ssl_cert_file,
      .ssl_cert_dir = settings.ssl_cert_dir,
      .library = settings.curl_library.value_or(""),
      .http_proxy = settings.http_proxy,
      .https_proxy = settings.https_proxy,
      .all_proxy = settings.all_proxy,
      .no_proxy = settings.no_proxy,
  };
}

}  // namespace lumetra::platform
