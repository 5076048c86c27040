#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <map>
#include <memory>
#include <mutex>

#include "util/program_start.h"
#include "util/win32.h"

namespace lumetra::util {

std::vector<std::string> CommandLineArguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (words == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(win32::Narrow(words[i]));
  LocalFree(words);
  return args;
}

EnvironmentLookup ProcessEnvironment() {
  // The UTF-8 values read so far, kept for the whole run (the lookup hands out pointers).
  auto values = std::make_shared<std::map<std::string, std::string>>();
  auto guard = std::make_shared<std::mutex>();
  return [values, guard](const char* name) -> const char* {
    const std::wstring wide_name = win32::Widen(name);
    SetLastError(ERROR_SUCCESS);
    const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return nullptr;
    std::wstring value(size, L'\0');
    const DWORD length =
        size == 0 ? 0 : GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
    value.resize(length < size ? length : 0);
    std::lock_guard<std::mutex> lock(*guard);
    // The first reading of a name stays: a pointer handed out is never invalidated.
    return values->try_emplace(name, win32::Narrow(value)).first->second.c_str();
  };
}

bool StartedFromTheDesktop() {
  DWORD processes[2] = {};
  return GetConsoleProcessList(processes, 2) == 1;
}

}  // namespace lumetra::util
