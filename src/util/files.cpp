/*
 * Builds and recognises the names of temporary files, words system errors and joins paths inside a
 * temporary directory, all without touching the disk; the maker and the matcher of names share the
 * constants below, so the two must change together.
 */
#include "util/files.h"

#include <cstring>

#include "util/strings.h"

namespace lumetra::util {
namespace {

constexpr std::string_view kTemporarySuffix = ".tmp-";
constexpr std::size_t kTemporaryRandomLength = 6;  // mkstemp's "XXXXXX"

}  // namespace

bool IsTemporaryNameOf(std::string_view name, std::string_view base) {
  // For base "app" this is 1 + 3 + 5 = 9, so only 15-character names such as ".app.tmp-a1B2c3" can
  // match.
  const std::size_t prefix = 1 + base.size() + kTemporarySuffix.size();
  // The length test comes first: it keeps name[0] and both substr calls within bounds.
  if (name.size() != prefix + kTemporaryRandomLength || name[0] != '.' ||
      name.substr(1, base.size()) != base ||
      name.substr(1 + base.size(), kTemporarySuffix.size()) != kTemporarySuffix) {
    return false;
  }
  for (char c : name.substr(prefix)) {
    const bool alphanumeric =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric) return false;
  }
  return true;
}

// Passing "XXXXXX" yields a pattern for mkstemp.
std::string TemporaryNameOf(std::string_view base, std::string_view six_letters) {
  return "." + std::string(base) + std::string(kTemporarySuffix) + std::string(six_letters);
}

Error SystemError(std::string_view op, const std::string& path, int error_number) {
  std::string reason = std::strerror(error_number);
  // Only the first letter is lowered; the rest keeps its case.
  if (!reason.empty()) reason = util::ToLower(reason.substr(0, 1)) + reason.substr(1);
  return Error(std::string(op) + " " + path + ": " + reason);
}

// Call after Create succeeds; before Create runs, path_ is still the pattern.
std::string TemporaryDirectory::File(std::string_view name) const {
  return path_ + kPathSeparator + std::string(name);
}

}  // namespace lumetra::util
