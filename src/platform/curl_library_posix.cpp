#include <dlfcn.h>

#include <string>

#include "platform/curl_library.h"

namespace lumetra::platform {
namespace {

template <class Fn>
bool Resolve(void* library, const char* name, Fn& out) {
  out = reinterpret_cast<Fn>(dlsym(library, name));
  return out != nullptr;
}

constexpr const char* kLibraryName = "libcurl.so.4";

Result<const CurlApi*> Open(const std::string& file_name) {
  static CurlApi api;
  const std::string name = file_name.empty() ? kLibraryName : file_name;
  void* library = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    return Error("cannot load " + name + ", which lumetractl needs to reach the platform: " +
                 (reason != nullptr ? reason : "unknown error"));
  }
  bool complete = Resolve(library, "curl_easy_init", api.easy_init) &&
                  Resolve(library, "curl_easy_cleanup", api.easy_cleanup) &&
                  Resolve(library, "curl_easy_reset", api.easy_reset) &&
                  Resolve(library, "curl_easy_setopt", api.easy_setopt) &&
                  Resolve(library, "curl_easy_perform", api.easy_perform) &&
                  Resolve(library, "curl_easy_getinfo", api.easy_getinfo) &&
                  Resolve(library, "curl_easy_strerror", api.easy_strerror) &&
                  Resolve(library, "curl_slist_append", api.slist_append) &&
                  Resolve(library, "curl_slist_free_all", api.slist_free_all) &&
                  Resolve(library, "curl_multi_init", api.multi_init) &&
                  Resolve(library, "curl_multi_cleanup", api.multi_cleanup) &&
                  Resolve(library, "curl_multi_add_handle", api.multi_add_handle) &&
                  Resolve(library, "curl_multi_remove_handle", api.multi_remove_handle) &&
                  Resolve(library, "curl_multi_perform", api.multi_perform) &&
                  Resolve(library, "curl_multi_poll", api.multi_poll) &&
                  Resolve(library, "curl_multi_fdset", api.multi_fdset) &&
                  Resolve(library, "curl_multi_timeout", api.multi_timeout) &&
                  Resolve(library, "curl_multi_info_read", api.multi_info_read) &&
                  Resolve(library, "curl_share_init", api.share_init) &&
                  Resolve(library, "curl_share_setopt", api.share_setopt) &&
                  Resolve(library, "curl_share_cleanup", api.share_cleanup);
  if (!complete) {
    return Error(name + " lacks functions that lumetractl needs to reach the platform");
  }
  return &api;
}

}  // namespace

Result<const CurlApi*> LoadCurl(const std::string& file_name) {
  static const Result<const CurlApi*> loaded = Open(file_name);
  return loaded;
}

}  // namespace lumetra::platform
