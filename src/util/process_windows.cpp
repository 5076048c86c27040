#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "util/paths.h"
#include "util/process.h"
#include "util/strings.h"
#include "util/win32.h"

namespace lumetra::util {
namespace {

using win32::Widen;

constexpr const char* kDefaultExtensions = ".COM;.EXE;.BAT;.CMD";

// Whether CreateProcessW starts a file of this extension as a program of its own. It also starts
// batch files (.bat, .cmd), but through cmd.exe, which splits the command line by other rules
// than the C runtime: a quoted argument could close its quotes and run commands. Batch files and
// the other extensions of PATHEXT are passed over.
bool IsProgramExtension(const std::string& extension) {
  return EqualsIgnoreCase(extension, ".EXE") || EqualsIgnoreCase(extension, ".COM");
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A handle closed when this ends.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool ok() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  HANDLE* put() {
    Close();
    return &handle_;
  }
  void Close() {
    if (ok()) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// The null device, open for the child (inheritable).
HANDLE OpenNull(DWORD access) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// An inheritable copy of one of our standard handles (NUL when we have none).
HANDLE InheritableCopy(DWORD which) {
  HANDLE own = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (own == nullptr || own == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return OpenNull(GENERIC_WRITE);
  }
  return copy;
}

// Reads `pipe` to its end, keeping the first kMaxCapturedOutput bytes.
std::string ReadToEnd(HANDLE pipe) {
  std::string kept;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) {
    const std::size_t room = kMaxCapturedOutput - kept.size();
    kept.append(buffer, std::min<std::size_t>(room, count));
  }
  return kept;
}

}  // namespace

std::string ChildExit::Describe() const {
  // An NTSTATUS failure (0xC000013A: ended by Ctrl+C) reads best as the code Windows documents.
  if (code < 0) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lx", static_cast<unsigned long>(code));
    return std::string("exit status ") + hex;
  }
  return "exit status " + std::to_string(code);
}

std::optional<std::string> FindOnPath(const std::string& program, const std::string& search_path,
                                      const std::string& extensions) {
  if (program.empty() || program.find_first_of("/\\:") != std::string::npos) return std::nullopt;
  std::vector<std::string> suffixes;
  for (const std::string& extension :
       Split(extensions.empty() ? kDefaultExtensions : extensions, ";")) {
    if (IsProgramExtension(extension)) suffixes.push_back(extension);
  }
  // A name that already ends with one of the extensions is tried as it is first.
  const std::size_t dot = program.rfind('.');
  const bool has_extension =
      dot != std::string::npos &&
      std::any_of(suffixes.begin(), suffixes.end(), [&](const std::string& suffix) {
        return EqualsIgnoreCase(program.substr(dot), suffix);
      });
  for (const std::string& dir : Split(search_path, ";")) {
    if (dir.empty() || !IsAbsolutePath(dir)) continue;
    const std::string base =
        IsPathSeparator(dir.back()) ? dir + program : dir + kPathSeparator + program;
    if (has_extension && IsFile(base)) return base;
    for (const std::string& suffix : suffixes) {
      if (IsFile(base + suffix)) return base + suffix;
    }
  }
  return std::nullopt;
}

Result<ChildExit> RunProgram(const std::string& program, const std::vector<std::string>& args,
                             ChildOutput output, const std::string& search_path,
                             const std::string& extensions) {
  std::optional<std::string> executable = FindOnPath(program, search_path, extensions);
  if (!executable) {
    return Error("exec: " + Quote(program) + ": executable file not found in $PATH");
  }

  Handle input(OpenNull(GENERIC_READ));
  Handle out;
  Handle err;
  Handle captured;  // our end of the pipe of the child's standard output
  if (output == ChildOutput::kPassThrough) {
    *out.put() = InheritableCopy(STD_OUTPUT_HANDLE);
    *err.put() = InheritableCopy(STD_ERROR_HANDLE);
  } else {
    *err.put() = OpenNull(GENERIC_WRITE);
    if (output == ChildOutput::kDiscard) {
      *out.put() = OpenNull(GENERIC_WRITE);
    } else {
      SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
      if (CreatePipe(captured.put(), out.put(), &inherited, 0)) {
        SetHandleInformation(captured.get(), HANDLE_FLAG_INHERIT, 0);
      }
    }
  }
  if (!input.ok() || !out.ok() || !err.ok() ||
      (output == ChildOutput::kCaptureOutput && !captured.ok())) {
    return Error("exec: " + Quote(program) + ": cannot prepare the child's streams");
  }

  std::vector<std::string> words = {*executable};
  words.insert(words.end(), args.begin(), args.end());
  std::wstring command_line = Widen(WindowsCommandLine(words));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.get();
  startup.hStdOutput = out.get();
  startup.hStdError = err.get();
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(Widen(*executable).c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &process)) {
    const DWORD error = GetLastError();
    return Error("fork/exec " + *executable + ": " + win32::DescribeWindowsError(error));
  }
  Handle child(process.hProcess);
  CloseHandle(process.hThread);
  // Our copies go, so that the end of the output is seen once the child's own copy closes.
  input.Close();
  out.Close();
  err.Close();

  ChildExit exit;
  if (captured.ok()) exit.output = ReadToEnd(captured.get());
  WaitForSingleObject(child.get(), INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(child.get(), &code)) {
    return Error("wait: " + win32::DescribeWindowsError(GetLastError()));
  }
  exit.code = static_cast<int>(code);
  return exit;
}

}  // namespace lumetra::util
