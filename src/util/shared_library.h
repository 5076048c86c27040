#pragma once

#include <string>

#include "util/error.h"

namespace lumetra::util {

// A shared library opened at run time, so that the program does not link it and runs that never
// need it never load it. A library once opened stays loaded until the process ends: functions
// taken from it may still be running at exit (libcurl's resolver threads), and unloading it then
// would pull their code from under them.
class SharedLibrary {
 public:
  // Opens `file_name` as the system's loader finds it. The error is the loader's own reason.
  static Result<SharedLibrary> Open(const std::string& file_name);

  // Sets `function` to the library's function `name`, typed as declared, for example
  //   decltype(&::curl_easy_init) easy_init;   library.Find("curl_easy_init", easy_init);
  // False (and `function` null) when the library has no such symbol.
  template <class Function>
  bool Find(const char* name, Function& function) const {
    function = reinterpret_cast<Function>(FindSymbol(name));
    return function != nullptr;
  }

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* FindSymbol(const char* name) const;

  void* handle_ = nullptr;
};

}  // namespace lumetra::util
