#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "util/descriptors.h"
#include "util/win32.h"

namespace lumetra::util {
namespace {

HANDLE HandleOf(int fd) {
  if (fd < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

void SetErrnoFrom(DWORD error) {
  const int number = win32::ErrnoOf(error);
  errno = number != 0 ? number : EIO;
}

// The console's output mode before the run, put back at its end.
struct SavedConsole {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD mode = 0;
};
SavedConsole saved_console;

// UTF-8 left over from the last read of the console: a character that did not fit.
std::string console_leftover;

}  // namespace

long WriteToDescriptor(int fd, const char* data, std::size_t size) {
  HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  const DWORD chunk = size > (1u << 20) ? (1u << 20) : static_cast<DWORD>(size);
  if (IsConsole(handle)) {
    // The console shows UTF-16 whatever its code page.
    const std::wstring wide = win32::Widen(std::string_view(data, chunk));
    DWORD written = 0;
    if (!WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
      SetErrnoFrom(GetLastError());
      return -1;
    }
    return static_cast<long>(chunk);
  }
  DWORD written = 0;
  if (!WriteFile(handle, data, chunk, &written, nullptr)) {
    SetErrnoFrom(GetLastError());
    return -1;
  }
  return static_cast<long>(written);
}

long ReadFromDescriptor(int fd, char* data, std::size_t size) {
  HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  if (IsConsole(handle)) {
    if (console_leftover.empty()) {
      wchar_t wide[1024];
      DWORD got = 0;
      if (!ReadConsoleW(handle, wide, 1024, &got, nullptr)) {
        SetErrnoFrom(GetLastError());
        return -1;
      }
      // Ctrl+Z at the start of a line is the console's end of input.
      if (got == 0 || wide[0] == 26) return 0;
      std::wstring text(wide, got);
      // The console ends a line with "\r\n"; the program reads "\n", as everywhere.
      for (std::size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;) text.erase(at, 1);
      console_leftover = win32::Narrow(text);
    }
    const std::size_t count = console_leftover.size() < size ? console_leftover.size() : size;
    console_leftover.copy(data, count);
    console_leftover.erase(0, count);
    return static_cast<long>(count);
  }
  DWORD got = 0;
  const DWORD chunk = size > (1u << 20) ? (1u << 20) : static_cast<DWORD>(size);
  if (!ReadFile(handle, data, chunk, &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE) return 0;  // the writing end closed: the end of the input
    SetErrnoFrom(error);
    return -1;
  }
  return static_cast<long>(got);
}

bool IsTerminal(int fd) {
  return IsConsole(HandleOf(fd));
}

OpenDescriptors PrepareStandardDescriptors() {
  OpenDescriptors open;
  open.in = HandleOf(0) != INVALID_HANDLE_VALUE;
  open.out = HandleOf(1) != INVALID_HANDLE_VALUE;
  open.err = HandleOf(2) != INVALID_HANDLE_VALUE;
  for (int fd = 0; fd <= 2; ++fd) {
    if (HandleOf(fd) != INVALID_HANDLE_VALUE) _setmode(fd, _O_BINARY);
  }
  HANDLE out = HandleOf(1);
  DWORD mode = 0;
  if (out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode)) {
    saved_console = {out, mode};
    SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  return open;
}

void RestoreStandardDescriptors() {
  if (saved_console.handle != INVALID_HANDLE_VALUE) {
    SetConsoleMode(saved_console.handle, saved_console.mode);
    saved_console.handle = INVALID_HANDLE_VALUE;
  }
}

}  // namespace lumetra::util
