/*
 * Converts text between UTF-8 and UTF-16 and turns Windows error codes into the program's errors.
 * WindowsError first asks ErrnoOf for a matching errno value and falls back to the system's own
 * text, which passes through Narrow.
 */
#include <windows.h>

#include <cerrno>

#include "util/files.h"
#include "util/win32.h"

namespace lumetra::util::win32 {

std::wstring Widen(std::string_view text) {
  // The conversion function rejects a length of zero, so empty text is answered here.
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  // The first call only measures, the second fills. With an explicit size no terminator is
  // counted, and without the strict flag invalid bytes are replaced instead of failing the call.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

int ErrnoOf(unsigned long windows_error) {
  switch (windows_error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    default:
      return 0;
  }
}

std::string DescribeWindowsError(unsigned long windows_error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer to its own buffer in text, hence the cast
  // and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 alone, since no
  // arguments are passed.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, windows_error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason;
  if (length > 0 && text != nullptr) reason = Narrow(std::wstring_view(text, length));
  if (text != nullptr) LocalFree(text);
  // System messages end in a period and a line break: "Access is denied.\r\n" loses three
  // characters here.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == '.' || reason.back() == ' ')) {
    reason.pop_back();
  }
  // Reached when the system has no text for the code or none in the requested language.
  if (reason.empty()) return "windows error " + std::to_string(windows_error);
  if (reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  return reason;
}

Error WindowsError(std::string_view op, const std::string& path, unsigned long windows_error) {
  // Zero means that no errno value matches, so the code's own description is used.
  if (const int number = ErrnoOf(windows_error)) return SystemError(op, path, number);
  return Error(std::string(op) + " " + path + ": " + DescribeWindowsError(windows_error));
}

}  // namespace lumetra::util::win32
