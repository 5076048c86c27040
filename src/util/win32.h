#pragma once

#include <string>
#include <string_view>

#include "util/error.h"

// Helpers of the Windows halves of the jobs (files named *_windows.cpp), built only for Windows:
// the program is UTF-8 inside; the wide (UTF-16) Windows APIs are called with converted text.
namespace lumetra::util::win32 {

// UTF-8 to UTF-16 and back. Bytes that are not UTF-8 become U+FFFD (and unpaired surrogates
// likewise), so that a conversion never fails.
std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

// The errno value that has the meaning of a Windows error code (ERROR_FILE_NOT_FOUND: ENOENT), or
// 0 when none has.
int ErrnoOf(unsigned long windows_error);

// "<op> <path>: <reason>" as SystemError words it: the reason of the matching errno value, so that
// messages read alike on every system, else the system's own text of the code, in lower case.
Error WindowsError(std::string_view op, const std::string& path, unsigned long windows_error);

// The system's text of a Windows error code, its first letter in lower case, without the final
// period and line break.
std::string DescribeWindowsError(unsigned long windows_error);

}  // namespace lumetra::util::win32
