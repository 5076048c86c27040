#pragma once

#include <curl/curl.h>

#include "util/error.h"

namespace lumetra::platform {

// The libcurl functions the transport uses, resolved from the shared library at run time so
// that the program does not link libcurl and commands without a request never load it.
struct CurlApi {
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  void (*easy_reset)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

// Opens libcurl once per run; later calls give the same table (or the same error).
Result<const CurlApi*> LoadCurl();

}  // namespace lumetra::platform
