#include "util/paths.h"

namespace lumetra::util {

const char kPathSeparator = '\\';

bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}

namespace {

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The end of the element that starts at `from`, separators excluded.
std::size_t ElementEnd(std::string_view path, std::size_t from) {
  while (from < path.size() && !IsPathSeparator(path[from])) ++from;
  return from;
}

}  // namespace

std::size_t PathRootLength(std::string_view path) {
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    return path.size() >= 3 && IsPathSeparator(path[2]) ? 3 : 2;
  }
  if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
    // "\\server\share\" (or "\\?\C:\", "\\.\pipe\"): two elements after the two separators.
    const std::size_t server_end = ElementEnd(path, 2);
    if (server_end >= path.size()) return path.size();
    const std::size_t share_end = ElementEnd(path, server_end + 1);
    return share_end < path.size() ? share_end + 1 : path.size();
  }
  return !path.empty() && IsPathSeparator(path[0]) ? 1 : 0;
}

bool IsAbsolutePath(std::string_view path) {
  const std::size_t root_length = PathRootLength(path);
  // "\dir" names a place on the current drive and "C:dir" a place in the drive's current
  // directory: neither is absolute; "C:\" and "\\server\share" are.
  return root_length >= 3 || (root_length == 2 && IsPathSeparator(path[0]));
}

}  // namespace lumetra::util
