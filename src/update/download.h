#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "util/error.h"

namespace lumetra::update {

// What one download may be: its name in messages and its largest size.
struct DownloadLimit {
  std::string_view what;       // "the script"
  std::size_t max_bytes;       // 4194304
  std::string_view max_words;  // "4 MiB"
};

// The bytes at `url`, fetched with curl (found on the search path of `settings`) into `file`, a
// path in a directory only this user can write to, that the caller removes. curl reads no
// configuration file of the user's, takes http and https URLs only, follows no redirect, gives up
// after settings.DownloadTimeLimit() and refuses an answer announced as larger than the limit; an
// answer whose status is not 200 fails, and so does one found larger than the limit once written
// (the announcement may be missing), of which no more than the limit and one byte is ever read.
// Errors read "curl ran out of time (300 s)", "the script is larger than 4 MiB",
// "the server answered with status 404" or curl's own "exit status 7".
Result<std::string> Download(const Settings& settings, const std::string& url,
                             const std::string& file, const DownloadLimit& limit);

}  // namespace lumetra::update
