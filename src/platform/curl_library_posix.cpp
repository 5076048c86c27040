/*
 * Opens the libcurl shared library at run time and looks up the functions that CurlApi lists.
 * LoadCurl keeps the outcome of its first call to Open in a function-local static, so the name is
 * used once and an error is kept just like a table. Callers share one table through a const
 * pointer.
 */
#include <string>

#include "platform/curl_library.h"
#include "util/shared_library.h"

namespace lumetra::platform {
namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

Result<const CurlApi*> Open(const std::string& file_name) {
  const std::string name = file_name.empty() ? kLibraryName : file_name;
  Result<util::SharedLibrary> opened = util::SharedLibrary::Open(name);
  if (!opened) {
    return Error("cannot load " + name +
                 ", which lumetractl needs to reach the platform: " + opened.error().message());
  }
  // Static because the caller gets its address, which must stay valid after Open returns.
  static CurlApi api;
  // The chain stops at the first name that is not found and leaves the later entries null, so the
  // table is handed out only when the whole chain succeeds.
  bool complete = opened->Find("curl_easy_init", api.easy_init) &&
                  opened->Find("curl_easy_cleanup", api.easy_cleanup) &&
                  opened->Find("curl_easy_reset", api.easy_reset) &&
                  opened->Find("curl_easy_setopt", api.easy_setopt) &&
                  opened->Find("curl_easy_perform", api.easy_perform) &&
                  opened->Find("curl_easy_getinfo", api.easy_getinfo) &&
                  opened->Find("curl_easy_strerror", api.easy_strerror) &&
                  opened->Find("curl_slist_append", api.slist_append) &&
                  opened->Find("curl_slist_free_all", api.slist_free_all) &&
                  opened->Find("curl_multi_init", api.multi_init) &&
                  opened->Find("curl_multi_cleanup", api.multi_cleanup) &&
                  opened->Find("curl_multi_add_handle", api.multi_add_handle) &&
                  opened->Find("curl_multi_remove_handle", api.multi_remove_handle) &&
                  opened->Find("curl_multi_perform", api.multi_perform) &&
                  opened->Find("curl_multi_poll", api.multi_poll) &&
                  opened->Find("curl_multi_fdset", api.multi_fdset) &&
                  opened->Find("curl_multi_timeout", api.multi_timeout) &&
                  opened->Find("curl_multi_info_read", api.multi_info_read) &&
                  opened->Find("curl_share_init", api.share_init) &&
                  opened->Find("curl_share_setopt", api.share_setopt) &&
                  opened->Find("curl_share_cleanup", api.share_cleanup);
  if (!complete) {
    return Error(name + " lacks functions that lumetractl needs to reach the platform");
  }
  return &api;
}

}  // namespace

Result<const CurlApi*> LoadCurl(const std::string& file_name) {
  // The language runs this initialisation once even when threads race here, so api is never filled
  // by two of them.
  static const Result<const CurlApi*> loaded = Open(file_name);
  return loaded;
}

}  // namespace lumetra::platform
