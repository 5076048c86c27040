/*
 * Runs UpdateVersion inside the test process with a shell script standing in for curl, and checks
 * what it prints, how it calls curl and which files it leaves. A test first writes the script with
 * FakeCurl and adjusts settings_, then calls Run and compares out_ and err_. Every run here ends
 * with a failed download or with no curl at all. The last test needs no fixture and checks how the
 * release key is decoded and refused.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

#include "app/run_ended.h"
#include "support/temp_dir.h"
#include "update/release_key.h"
#include "update/settings.h"
#include "update/update_version.h"

namespace lumetra::update {
namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

constexpr const char* kSomeKey = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";

// Runs UpdateVersion in process with a search path holding only `bin`, the clock at 2024-05-17
// 09:03:41 UTC and the local time zone `tz`; returns the status it ended with.
class UpdateInProcessTest : public ::testing::Test {
 protected:
  // The working directory and TZ belong to the whole process, so both are saved for TearDown. The
  // optional tells an unset TZ from an empty one.
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) old_tz_ = tz;
    // With a null buffer getcwd allocates the result itself, so it is copied and then freed.
    char* cwd = getcwd(nullptr, 0);
    old_cwd_ = cwd;
    free(cwd);
    // The run starts in an empty directory, where a file dropped by the update would show up.
    ASSERT_EQ(chdir(work_.path().c_str()), 0);
    settings_.search_path = bin_.path();
    // Temporary files go to a directory of their own, which tests can check for leftovers.
    settings_.temporary_dir = scratch_.path();
    settings_.update_public_key = kSomeKey;  // whatever the build carries
  }
  void TearDown() override {
    (void)!chdir(old_cwd_.c_str());
    if (old_tz_) {
      setenv("TZ", old_tz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // The C library keeps its own copy of the zone until it is told to read TZ again.
    tzset();
  }

  void FakeCurl(const std::string& body) {
    WriteFile(bin_.File("curl"), "#!/bin/sh\n" + body);
    // Without the execute bits the script could not be started as a command.
    chmod(bin_.File("curl").c_str(), 0755);
  }

  int Run(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
    // An empty stream: anything that reads input meets its end at once.
    std::istringstream in;
    Context ctx{out_, err_, in};
    ctx.WithSettings(settings_);
    ctx.now = [] {
      return std::chrono::system_clock::time_point(std::chrono::seconds(1715936621));
    };
    // UpdateVersion ends a run early by throwing RunEnded with the status; a plain return counts
    // as 0.
    try {
      UpdateVersion(ctx);
    } catch (const RunEnded& ended) {
      return ended.status;
    }
    return 0;
  }

  TempDir work_, bin_, scratch_;
  std::ostringstream out_, err_;
  Settings settings_;
  std::string old_cwd_;
  std::optional<std::string> old_tz_;
};

TEST_F(UpdateInProcessTest, LogLineCarriesTheLocalDateAndTime) {
  FakeCurl("exit 6\n");
  EXPECT_EQ(Run("UTC"), 1);
  EXPECT_EQ(out_.str(), "Downloading and running the update script...\n\n");
  EXPECT_EQ(err_.str(), "2024/05/17 09:03:41 Error downloading update script: exit status 6\n");

  err_.str("");
  // In POSIX zone strings the sign is turned round: JST-9 lies nine hours east of UTC, so 09:03:41
  // becomes 18:03:41.
  EXPECT_EQ(Run("JST-9"), 1);
  EXPECT_EQ(err_.str(), "2024/05/17 18:03:41 Error downloading update script: exit status 6\n");
}

// A fake curl that finds its output file (-o) and URL (--url), then runs `script_download` or
// `signature_download`; it records every argument list, and the mode of the output's directory.
std::string CurlBody(const std::string& records, const std::string& script_download,
                     const std::string& signature_download) {
  return "printf '%s\\n' \"$@\" >> \"" + records +
         "/curl-args\"\n"
         "out=; url=; previous=\n"
         "for arg in \"$@\"; do\n"
         "  [ \"$previous\" = -o ] && out=$arg\n"
         "  [ \"$previous\" = --url ] && url=$arg\n"
         "  previous=$arg\n"
         "done\n"
         "/usr/bin/stat -c %a \"${out%/*}\" >> \"" +
         records +
         "/modes\"\n"
         "case \"$url\" in\n"
         "  *.sig) " +
         signature_download +
         ";;\n"
         "  *) " +
         script_download +
         ";;\n"
         "esac\n";
}

// `size` bytes into the output file, status 200 on standard output.
std::string Writes(std::size_t size) {
  // The printed 200 takes the place of what curl writes for %{http_code}. The exit ends the script
  // with success, so only the size of the file can tell the caller that something is wrong.
  return "/usr/bin/head -c " + std::to_string(size) + " /dev/zero > \"$out\"; printf 200; exit 0";
}

TEST_F(UpdateInProcessTest, CurlGetsExactlyItsArguments) {
  FakeCurl(CurlBody(bin_.path(), "exit 9", "exit 9"));
  // The space in the URL shows that it arrives as one argument and is not split on the way.
  settings_.update_url = "https://mirror.example.com/a b/install.sh";
  EXPECT_EQ(Run("UTC"), 1);

  std::string args = testsupport::ReadFile(bin_.File("curl-args"));
  const std::string directory = scratch_.path() + "/lumetractl-update-";
  std::size_t at = args.find(directory);
  ASSERT_NE(at, std::string::npos) << args;
  // The last six characters of the directory name differ from run to run; masking them lets the
  // whole list be compared exactly. As the record holds one list only, curl was called once and
  // the signature was not fetched after the script failed.
  args.replace(at + directory.size(), 6, "XXXXXX");
  // -q first: no .curlrc of the user's is read.
  EXPECT_EQ(args,
            "-q\n-s\n-f\n--proto\n=http,https\n--max-time\n300\n--max-filesize\n4194304\n"
            "--write-out\n%{http_code}\n-o\n" +
                directory +
                "XXXXXX/script.download\n"
                "--url\nhttps://mirror.example.com/a b/install.sh\n");
  // The directory is open to its owner only while curl runs, not just afterwards.
  EXPECT_EQ(testsupport::ReadFile(bin_.File("modes")), "700\n");
  EXPECT_TRUE(testsupport::DirectoryEntries(scratch_.path()).empty());
  EXPECT_TRUE(testsupport::DirectoryEntries(work_.path()).empty());
}

// The two downloads are shell fragments for CurlBody. The second is empty where the script's own
// download is meant to fail first.
struct DownloadFailure {
  const char* name;
  std::string script_download;
  std::string signature_download;
  std::string log_line;
};

TEST_F(UpdateInProcessTest, DownloadFailuresAreWorded) {
  // 4,194,304 bytes, the same number that curl gets as --max-filesize in the argument test.
  constexpr std::size_t kScriptLimit = 4 * 1024 * 1024;
  const std::string script_error = "Error downloading update script: ";
  const std::string signature_error =
      "Error verifying update script: cannot download the signature: ";
  // curl's exit status 28 means out of time, 63 a file over the size limit and 22 an HTTP error
  // under -f. Status 0 is not enough: 4,194,305 bytes for the script or 1025 for the signature are
  // refused by their size, and 204 or 302 by the printed status. When curl exits with 22 and
  // prints no number, the message does without one.
  const DownloadFailure cases[] = {
      {"out of time", "exit 28", "", script_error + "curl ran out of time (300 s)"},
      {"larger than announced", "exit 63", "", script_error + "the script is larger than 4 MiB"},
      {"larger than allowed, found once written", Writes(kScriptLimit + 1), "",
       script_error + "the script is larger than 4 MiB"},
      {"error status", "printf 404; exit 22", "",
       script_error + "the server answered with status 404"},
      {"error status without its number", "exit 22", "",
       script_error + "the server answered with an error status"},
      {"status other than 200", "printf 204; exit 0", "",
       script_error + "the server answered with status 204"},
      {"other failure of curl", "exit 6", "", script_error + "exit status 6"},
      {"signature out of time", Writes(10), "exit 28",
       signature_error + "curl ran out of time (300 s)"},
      {"signature larger than announced", Writes(10), "exit 63",
       signature_error + "the signature is larger than 1 KiB"},
      {"signature larger than allowed, found once written", Writes(10), Writes(1025),
       signature_error + "the signature is larger than 1 KiB"},
      {"signature redirected", Writes(10), "printf 302; exit 0",
       signature_error + "the server answered with status 302"},
  };
  for (const DownloadFailure& c : cases) {
    SCOPED_TRACE(c.name);
    FakeCurl(CurlBody(bin_.path(), c.script_download, c.signature_download));
    // All cases share one fixture, so the text of the case before must go. FakeCurl replaces the
    // script in the same way.
    out_.str("");
    err_.str("");
    EXPECT_EQ(Run("UTC"), 1);
    EXPECT_EQ(err_.str(), "2024/05/17 09:03:41 " + c.log_line + "\n");
    // Holds for each case, including those where a file of several megabytes had already been
    // written.
    EXPECT_TRUE(testsupport::DirectoryEntries(scratch_.path()).empty());
    EXPECT_TRUE(testsupport::DirectoryEntries(work_.path()).empty());
  }
}

TEST_F(UpdateInProcessTest, TestTimeLimitShortensTheDownloads) {
  FakeCurl(CurlBody(bin_.path(), "exit 28", ""));
  // 1250 ms takes the place of the usual 300 s and appears as 1.25 both in curl's argument and in
  // the message.
  settings_.test_timeout = std::chrono::milliseconds(1250);
  EXPECT_EQ(Run("UTC"), 1);
  EXPECT_NE(testsupport::ReadFile(bin_.File("curl-args")).find("--max-time\n1.25\n"),
            std::string::npos);
  EXPECT_EQ(err_.str(),
            "2024/05/17 09:03:41 Error downloading update script: curl ran out of time (1.25 s)\n");
}

// FakeCurl is not called, so the search path leads to an empty directory. The notice goes to
// standard output and nothing is logged as an error.
TEST_F(UpdateInProcessTest, WithoutCurlTheRunEndsWithStatusZero) {
  EXPECT_EQ(Run("UTC"), 0);
  EXPECT_EQ(out_.str(), "The curl command is not available.\n");
  EXPECT_EQ(err_.str(), "");
}

TEST(UpdateSettingsTest, ReleaseKeyComesFromTheBuildOrTheTestOverride) {
  Result<std::string> built_in = ReleasePublicKey(Settings{});
  // Builds with and without a key of their own are both accepted; the test follows whichever it
  // was compiled into.
  if (*kBuiltInReleaseKey == '\0') {
    ASSERT_FALSE(built_in.ok());
    EXPECT_EQ(built_in.error().message(),
              "this build has no release key and cannot verify updates");
  } else {
    ASSERT_TRUE(built_in.ok()) << built_in.error().message();
    EXPECT_EQ(built_in->size(), 32u);
  }

  struct Case {
    const char* text;
    const char* error;  // nullptr: accepted
  };
  // White space around the key is ignored, but the closing '=' is required. "AAAA" is valid
  // base64, yet four characters give only three bytes.
  const Case cases[] = {
      {kSomeKey, nullptr},
      {" 11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\n", nullptr},
      {"11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHUR", "the public key is not valid base64"},
      {"AAAA", "the public key is 3 bytes long, not 32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Settings settings;
    settings.update_public_key = c.text;
    Result<std::string> key = ReleasePublicKey(settings);
    if (c.error == nullptr) {
      ASSERT_TRUE(key.ok()) << key.error().message();
      EXPECT_EQ(key->size(), 32u);
      // Where char is signed this byte reads as -41, which would not equal 0xd7 (215) without the
      // cast.
      EXPECT_EQ(static_cast<unsigned char>((*key)[0]), 0xd7);
    } else {
      ASSERT_FALSE(key.ok());
      EXPECT_EQ(key.error().message(), c.error);
    }
  }
}

}  // namespace
}  // namespace lumetra::update
