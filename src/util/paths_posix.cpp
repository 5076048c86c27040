/*
 * Supplies the POSIX path rules, where one leading slash is the whole root and makes a path
 * absolute.
 */
#include "util/paths.h"

namespace lumetra::util {

const char kPathSeparator = '/';

bool IsPathSeparator(char c) {
  return c == '/';
}

std::size_t PathRootLength(std::string_view path) {
  return path.starts_with('/') ? 1 : 0;
}

bool IsAbsolutePath(std::string_view path) {
  return path.starts_with('/');
}

}  // namespace lumetra::util
