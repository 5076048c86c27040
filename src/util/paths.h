#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Paths as the operating system spells them: "/" on POSIX systems; on Windows "\" (and "/" too,
// which Windows accepts everywhere), drive letters ("C:\") and shares ("\\server\share\").
namespace lumetra::util {

// The separator the system writes between the elements of a path.
extern const char kPathSeparator;

bool IsPathSeparator(char c);

// The length of the part of `path` that names where it starts ("/", "C:\", "\\server\share\",
// or a drive alone, "C:"); 0 for a relative path.
std::size_t PathRootLength(std::string_view path);

// True for a path that does not depend on the current directory (on Windows, of the current
// directory of a drive either).
bool IsAbsolutePath(std::string_view path);

// Lexical clean-up of a path: repeated separators, "." and ".." elements resolved (".." never
// climbs above a root), no trailing separator (except for a root alone), the system's separator
// between elements; an empty path gives ".".
std::string CleanPath(std::string_view path);

// The directory part of `path` (".", or the root, when there is none) and the last element.
std::string DirectoryOf(const std::string& path);
std::string BaseOf(const std::string& path);

}  // namespace lumetra::util
