#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/ed25519_signer.h"
#include "support/fake_platform.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"
#include "update/release_key.h"

namespace {

using testsupport::Base64Encode;
using testsupport::ConfigHome;
using testsupport::Ed25519Signer;
using testsupport::FakePlatform;
using testsupport::FakeResponse;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::WriteFile;

constexpr const char* kScriptPath = "/lumetra-release-test/releases/install.sh";
constexpr const char* kDownloading = "Downloading and running the update script...\n\n";
constexpr const char* kRunning = "Running the update script...\n\n";
constexpr const char* kUpdated = "Lumetractl has been updated successfully\n";

// Leaves a marker when run, shows that its standard input is empty, writes to both streams.
const std::string kScript =
    "echo \"installing version 9.9.9\"\n"
    "echo \"progress on stderr\" >&2\n"
    "if read -r line; then echo \"stdin: $line\"; else echo \"stdin is empty\"; fi\n"
    "touch script-ran.marker\n";

// One dated log line: "YYYY/MM/DD HH:MM:SS " then the message.
void ExpectLogLine(const std::string& err, const std::string& message) {
  static const std::regex kStamp(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
  std::smatch stamp;
  ASSERT_TRUE(std::regex_search(err, stamp, kStamp)) << err;
  EXPECT_EQ(err.substr(stamp.length()), message + "\n");
}

class UpdateTest : public ::testing::Test {
 protected:
  UpdateTest() { home_.Prepare(); }

  std::string ScriptUrl() const { return platform_.url() + kScriptPath; }

  void Serve(const std::string& script, std::optional<std::string> signature_text) {
    platform_.On("GET", kScriptPath, FakeResponse{200, script, "text/x-shellscript"});
    if (signature_text) {
      platform_.On("GET", std::string(kScriptPath) + ".sig",
                   FakeResponse{200, *signature_text, "text/plain"});
    }
  }
  void ServeSigned(const std::string& script) {
    Serve(script, "  " + Base64Encode(signer_.Sign(script)) + "\n");
  }

  RunResult RunUpdate(std::map<std::string, std::optional<std::string>> extra = {},
                      const std::string& stdin_text = "") {
    std::map<std::string, std::optional<std::string>> env = {
        {"LUMETRACTL_UPDATE_URL", ScriptUrl()},
        {"LUMETRACTL_UPDATE_PUBLIC_KEY", Base64Encode(signer_.PublicKey())},
        {"TMPDIR", scratch_.path()},
    };
    for (auto& [name, value] : extra) env[name] = value;
    testsupport::RunOptions options = home_.Options(env);
    options.cwd = work_.path();
    options.stdin_text = stdin_text;
    return testsupport::RunLumetractl({"update", "ignored", "words"}, options);
  }

  // A directory for PATH holding links to the given programs only.
  std::string PathWith(const std::vector<std::string>& programs) {
    std::string dir = bin_.path();
    for (const std::string& program : programs) {
      for (const char* base : {"/usr/bin/", "/bin/"}) {
        if (FileExists(base + program)) {
          std::filesystem::create_symlink(base + program, dir + "/" + program);
          break;
        }
      }
    }
    return dir;
  }

  void ExpectNotRun() {
    EXPECT_FALSE(FileExists(work_.File("script-ran.marker"))) << "the script ran";
    EXPECT_EQ(testsupport::DirectoryEntries(work_.path()), std::vector<std::string>{"install.sh"});
    EXPECT_TRUE(testsupport::DirectoryEntries(scratch_.path()).empty())
        << "a temporary file was left";
  }

  ConfigHome home_;
  TempDir work_;     // the current directory of the run
  TempDir scratch_;  // the run's temporary directory
  TempDir bin_;
  FakePlatform platform_;
  Ed25519Signer signer_;
};

TEST_F(UpdateTest, VerifiedScriptRunsWithItsOutputPassedThrough) {
  ServeSigned(kScript);
  WriteFile(work_.File("install.sh"), "echo stale script\n");  // replaced by the download

  RunResult result = RunUpdate({}, "typed by the user\n");

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, std::string(kDownloading) + kRunning +
                            "installing version 9.9.9\nstdin is empty\n" + kUpdated);
  EXPECT_EQ(result.err, "progress on stderr\n");
  EXPECT_EQ(ReadFile(work_.File("install.sh")), kScript);
  EXPECT_EQ(testsupport::DirectoryEntries(work_.path()),
            (std::vector<std::string>{"install.sh", "script-ran.marker"}));
  EXPECT_TRUE(testsupport::DirectoryEntries(scratch_.path()).empty());
  std::vector<std::string> paths;
  for (const auto& request : platform_.requests()) paths.push_back(request.path);
  EXPECT_EQ(paths, (std::vector<std::string>{kScriptPath, std::string(kScriptPath) + ".sig"}));
}

struct RejectedSignature {
  const char* name;
  std::optional<std::string> signature_text;  // nullopt: not published (404)
  std::string reason;
};

TEST_F(UpdateTest, ScriptWhoseSignatureFailsIsNotRun) {
  Ed25519Signer stranger;
  const RejectedSignature cases[] = {
      {"signature of other content", Base64Encode(signer_.Sign(kScript + "rm -rf ~\n")),
       "ed25519: invalid signature"},
      {"signature by another key", Base64Encode(stranger.Sign(kScript)),
       "ed25519: invalid signature"},
      {"empty signature", "", "the signature is empty"},
      {"blank signature", " \n\t\n", "the signature is empty"},
      {"signature that is not base64", "not*base64!", "the signature is not valid base64"},
      {"truncated signature", Base64Encode(signer_.Sign(kScript).substr(0, 48)),
       "ed25519: bad signature length 48"},
      {"missing signature", std::nullopt, "cannot download the signature: exit status 22"},
  };
  for (const RejectedSignature& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    platform.On("GET", kScriptPath, FakeResponse{200, kScript, "text/plain"});
    if (c.signature_text) {
      platform.On("GET", std::string(kScriptPath) + ".sig",
                  FakeResponse{200, *c.signature_text, "text/plain"});
    }
    RunResult result = RunUpdate({{"LUMETRACTL_UPDATE_URL", platform.url() + kScriptPath}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kDownloading);
    ExpectLogLine(result.err, "Error verifying update script: " + c.reason);
    ExpectNotRun();
  }
}

TEST_F(UpdateTest, BuiltInKeyRejectsAScriptSignedByAnyOtherKey) {
  if (*lumetra::update::kBuiltInReleaseKey == '\0') GTEST_SKIP() << "this build has no key";
  ServeSigned(kScript);
  RunResult result = RunUpdate({{"LUMETRACTL_UPDATE_PUBLIC_KEY", std::nullopt}});
  EXPECT_EQ(result.status, 1);
  ExpectLogLine(result.err, "Error verifying update script: ed25519: invalid signature");
  ExpectNotRun();
}

TEST_F(UpdateTest, BuildWithoutAKeyRefusesBeforeAnyDownload) {
  if (*lumetra::update::kBuiltInReleaseKey != '\0') GTEST_SKIP() << "this build has a key";
  ServeSigned(kScript);
  // A curl of our own on the search path shows whether it was ever started.
  const std::string path = PathWith({"bash", "touch"});
  WriteFile(bin_.File("curl"), "#!/bin/sh\ntouch \"" + work_.File("curl-ran") + "\"\n");
  std::filesystem::permissions(bin_.File("curl"), std::filesystem::perms::owner_all);

  RunResult result = RunUpdate({{"LUMETRACTL_UPDATE_PUBLIC_KEY", std::nullopt}, {"PATH", path}});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  ExpectLogLine(result.err,
                "Cannot update: this build has no release key and cannot verify updates");
  EXPECT_TRUE(testsupport::DirectoryEntries(work_.path()).empty())
      << "curl ran or a file was created";
  EXPECT_TRUE(testsupport::DirectoryEntries(scratch_.path()).empty());
  EXPECT_TRUE(platform_.requests().empty());
}

TEST_F(UpdateTest, FailingScriptReportsItsExitStatus) {
  const std::string script = "echo \"half way\"\ntouch script-ran.marker\nexit 2\n";
  ServeSigned(script);
  RunResult result = RunUpdate();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, std::string(kDownloading) + kRunning + "half way\n");
  ExpectLogLine(result.err, "Error running update script: exit status 2");
  EXPECT_TRUE(FileExists(work_.File("script-ran.marker")));
}

TEST_F(UpdateTest, WithoutCurlNothingIsDownloaded) {
  ServeSigned(kScript);
  RunResult result = RunUpdate({{"PATH", PathWith({"bash"})}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "The curl command is not available.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(testsupport::DirectoryEntries(work_.path()).empty());
  EXPECT_TRUE(platform_.requests().empty());
}

TEST_F(UpdateTest, CurlInTheCurrentDirectoryIsNotUsed) {
  WriteFile(work_.File("curl"), "#!/bin/sh\ntouch script-ran.marker\n");
  std::filesystem::permissions(work_.File("curl"), std::filesystem::perms::owner_all);
  RunResult result = RunUpdate({{"PATH", ":.:" + PathWith({"bash"})}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "The curl command is not available.\n");
  EXPECT_FALSE(FileExists(work_.File("script-ran.marker")));
}

TEST_F(UpdateTest, FailedDownloadStopsBeforeBash) {
  // Nothing listens on port 1 of the loopback address: curl gives up with its status 7.
  RunResult result = RunUpdate({{"LUMETRACTL_UPDATE_URL", "http://127.0.0.1:1/install.sh"}});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kDownloading);
  ExpectLogLine(result.err, "Error downloading update script: exit status 7");
  EXPECT_TRUE(testsupport::DirectoryEntries(work_.path()).empty());
}

TEST_F(UpdateTest, MissingBashIsReported) {
  ServeSigned(kScript);
  RunResult result = RunUpdate({{"PATH", PathWith({"curl"})}});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, std::string(kDownloading) + kRunning);
  ExpectLogLine(result.err,
                "Error running update script: exec: \"bash\": executable file not found in $PATH");
  ExpectNotRun();
}

}  // namespace
