/*
 * Cleans and splits paths purely as text, without asking the file system, so symbolic links are
 * not followed. The root is measured first with PathRootLength and kept apart, and the platform's
 * own functions decide what counts as a root or a separator.
 */
#include "util/paths.h"

#include <vector>

namespace lumetra::util {

std::string CleanPath(std::string_view path) {
  if (path.empty()) return ".";
  const std::size_t root_length = PathRootLength(path);
  std::string root(path.substr(0, root_length));
  for (char& c : root) {
    if (IsPathSeparator(c)) c = kPathSeparator;
  }
  // ".." climbs no higher than a root that is a place ("/", "C:\"); a drive alone ("C:") is
  // relative to that drive's current directory, so ".." stays there.
  const bool rooted = !root.empty() && IsPathSeparator(root.back());
  std::vector<std::string_view> parts;
  std::string_view rest = path.substr(root_length);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsPathSeparator(rest[end])) ++end;
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." cancels the last real element but not an earlier "..": "a/../../b" becomes "../b",
      // while "/../b" becomes "/b".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string joined = root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // No separator goes before the first part, because a rooted path already ends in one and "C:"
    // must not gain one.
    if (i > 0) joined += kPathSeparator;
    joined += parts[i];
  }
  return joined.empty() ? "." : joined;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t root_length = PathRootLength(path);
  std::size_t end = path.size();  // just after the last separator
  while (end > root_length && !IsPathSeparator(path[end - 1])) --end;
  if (end == 0) return ".";
  // For "/b" the scan stops at the root, which keeps its separator; for "a/b" the separator is
  // dropped, giving "a".
  if (end <= root_length) return path.substr(0, root_length);
  return path.substr(0, end - 1);
}

std::string BaseOf(const std::string& path) {
  std::size_t start = path.size();
  const std::size_t root_length = PathRootLength(path);
  while (start > root_length && !IsPathSeparator(path[start - 1])) --start;
  // Empty when the path ends in a separator or is only a root.
  return path.substr(start);
}

}  // namespace lumetra::util
