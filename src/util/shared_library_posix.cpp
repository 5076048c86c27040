#include <dlfcn.h>

#include "util/shared_library.h"

namespace lumetra::util {

Result<SharedLibrary> SharedLibrary::Open(const std::string& file_name) {
  void* handle = dlopen(file_name.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return Error(reason != nullptr ? reason : "unknown error");
  }
  return SharedLibrary(handle);
}

void* SharedLibrary::FindSymbol(const char* name) const {
  return dlsym(handle_, name);
}

}  // namespace lumetra::util
