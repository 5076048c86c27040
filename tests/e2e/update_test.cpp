/*
 * Runs the built lumetractl program with its update command against a fake HTTP server and checks
 * what the user sees, what was requested and which files are left. The fixture signs a small shell
 * script with a key made for the test, publishes script and signature, and hands the program the
 * address and the public key through environment variables. The program then has to download both,
 * verify them and start bash on the script. The script leaves a marker file in the working
 * directory, so the marker tells whether it ran. Most refusal tests change one ingredient, such as
 * signature, key, PATH, size or timing, and expect the run to stop at the matching step.
 */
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

// The detached signature is served under this same path with ".sig" added.
constexpr const char* kScriptPath = "/lumetra-release-test/releases/install.sh";
// These three texts mark how far a run got, in this order. Output that equals the first one alone
// means the run stopped before it announced the script.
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
  // The stamp is 20 characters with its closing space: 10 for the date, 1 space, 8 for the time, 1
  // space. The match starts at offset 0, so its length is also the offset of the message.
  static const std::regex kStamp(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )");
  std::smatch stamp;
  // ASSERT_TRUE leaves only this helper when it fails; the calling test goes on with its next
  // check.
  ASSERT_TRUE(std::regex_search(err, stamp, kStamp)) << err;
  // Comparing the whole rest of the text also proves that nothing follows the one log line.
  EXPECT_EQ(err.substr(stamp.length()), message + "\n");
}

// Why a test is Linux-only: it stands in for curl and bash with scripts.
constexpr const char* kShellScriptFakes =
    "Linux only: the fakes of curl and bash are shell scripts, which Windows does not start";

// Google Test builds a new fixture for each test, so server, key pair and directories are not
// shared between tests. The working directory, the temporary directory and the PATH directory are
// kept apart so that a stray file can be traced to the step that left it.
class UpdateTest : public ::testing::Test {
 protected:
  UpdateTest() { home_.Prepare(); }

  std::string ScriptUrl() const { return platform_.url() + kScriptPath; }

  // With nullopt no answer is registered for the signature, which is how a script without a
  // published signature is set up.
  void Serve(const std::string& script, std::optional<std::string> signature_text) {
    platform_.On("GET", kScriptPath, FakeResponse{200, script, "text/x-shellscript"});
    if (signature_text) {
      platform_.On("GET", std::string(kScriptPath) + ".sig",
                   FakeResponse{200, *signature_text, "text/plain"});
    }
  }
  void ServeSigned(const std::string& script) {
    // The spaces and the newline around the base64 text are deliberate: the runs that succeed with
    // it show that surrounding white space is accepted.
    Serve(script, "  " + Base64Encode(signer_.Sign(script)) + "\n");
  }

  // Entries of `extra` win over the defaults below. A nullopt there displaces the default value,
  // which is how the tests of the built-in key take the test key away.
  RunResult RunUpdate(std::map<std::string, std::optional<std::string>> extra = {},
                      const std::string& stdin_text = "") {
    std::map<std::string, std::optional<std::string>> env = {
        {"LUMETRACTL_UPDATE_URL", ScriptUrl()},
        {"LUMETRACTL_UPDATE_PUBLIC_KEY", Base64Encode(signer_.PublicKey())},
        {"TMPDIR", scratch_.path()},
    };
    // Assignment through operator[] is needed here, since insert would keep the default for a name
    // that is already in the map.
    for (auto& [name, value] : extra) env[name] = value;
    testsupport::RunOptions options = home_.Options(env);
    options.cwd = work_.path();
    options.stdin_text = stdin_text;
    // The two extra words go along in every run of this fixture, so the successful runs also show
    // that update does not reject arguments.
    return testsupport::RunLumetractl({"update", "ignored", "words"}, options);
  }

  // A directory for PATH holding links to the given programs only.
  std::string PathWith(const std::vector<std::string>& programs) {
    // The links go into the one PATH directory of the fixture, and create_symlink throws when the
    // name exists, so a program may be linked once per test. A program found in neither system
    // directory gets no link and no message.
    std::string dir = bin_.path();
    for (const std::string& program : programs) {
      for (const char* base : {"/usr/bin/", "/bin/"}) {
        if (FileExists(base + program)) {
          std::filesystem::create_symlink(base + program, dir + "/" + program);
          // Stop at the first hit: where both directories hold the program, a second link of the
          // same name would throw.
          break;
        }
      }
    }
    return dir;
  }

  // An executable shell script `name` in the PATH directory of the fixture.
  void AddProgram(const std::string& name, const std::string& body) {
    WriteFile(bin_.File(name), "#!/bin/sh\n" + body);
    // The new mode replaces the old one and gives the owner read, write and execute. Without the
    // execute bit the PATH search would not take the script for a program.
    std::filesystem::permissions(bin_.File(name), std::filesystem::perms::owner_all);
  }
  // The fixture's programs first, then the system's.
  std::string PathBeforeSystem() const { return bin_.path() + ":/usr/bin:/bin"; }

  // The current directory holds exactly `names`; no temporary file or directory is left.
  void ExpectLeft(const std::vector<std::string>& names) {
    EXPECT_EQ(testsupport::DirectoryEntries(work_.path()), names);
    EXPECT_TRUE(testsupport::DirectoryEntries(scratch_.path()).empty())
        << "a temporary file was left";
  }
  // ExpectLeft alone would notice the marker too; the separate check gives the clearer message.
  void ExpectNotRun() {
    EXPECT_FALSE(FileExists(work_.File("script-ran.marker"))) << "the script ran";
    ExpectLeft({});
  }

  ConfigHome home_;
  TempDir work_;     // the current directory of the run
  TempDir scratch_;  // the run's temporary directory
  TempDir bin_;
  FakePlatform platform_;
  Ed25519Signer signer_;
};

TEST_F(UpdateTest, VerifiedScriptRunsWithItsOutputPassedThrough) {
  if (testsupport::ProgramIsWindows()) GTEST_SKIP() << kShellScriptFakes;
  ServeSigned(kScript);

  // The typed line is there to be withheld. If the script inherited this input, its read would
  // succeed and print "stdin: typed by the user" in place of "stdin is empty".
  RunResult result = RunUpdate({}, "typed by the user\n");

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, std::string(kDownloading) + kRunning +
                            "installing version 9.9.9\nstdin is empty\n" + kUpdated);
  EXPECT_EQ(result.err, "progress on stderr\n");
  ExpectLeft({"script-ran.marker"});  // the script runs in the current directory
  std::vector<std::string> paths;
  for (const auto& request : platform_.requests()) paths.push_back(request.path);
  // The exact list proves the order, script before signature, and that each was requested once
  // with nothing else.
  EXPECT_EQ(paths, (std::vector<std::string>{kScriptPath, std::string(kScriptPath) + ".sig"}));
}

struct RejectedSignature {
  const char* name;
  std::optional<std::string> signature_text;  // nullopt: not published (404)
  std::string reason;
};

TEST_F(UpdateTest, ScriptWhoseSignatureFailsIsNotRun) {
  if (testsupport::ProgramIsWindows()) GTEST_SKIP() << kShellScriptFakes;
  // This signer's public key is not given to the program, so its signatures are well formed but
  // made by the wrong key.
  Ed25519Signer stranger;
  // The cases reach different stages of the check. An Ed25519 signature has 64 bytes; its first 48
  // encode to 64 base64 characters without padding, so the truncated case gets through the decoder
  // and is refused for its length. The first two cases have the right length and fail only in the
  // verification itself.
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
      {"missing signature", std::nullopt,
       "cannot download the signature: the server answered with status 404"},
  };
  for (const RejectedSignature& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a server of its own. On a shared one, the signature registered for an earlier
    // case would still be answered in the case where none is published.
    FakePlatform platform;
    platform.On("GET", kScriptPath, FakeResponse{200, kScript, "text/plain"});
    if (c.signature_text) {
      platform.On("GET", std::string(kScriptPath) + ".sig",
                  FakeResponse{200, *c.signature_text, "text/plain"});
    }
    RunResult result = RunUpdate({{"LUMETRACTL_UPDATE_URL", platform.url() + kScriptPath}});
    EXPECT_EQ(result.status, 1);
    // The announcement of the run is absent, so the refusal came before it.
    EXPECT_EQ(result.out, kDownloading);
    ExpectLogLine(result.err, "Error verifying update script: " + c.reason);
    ExpectNotRun();
  }
}

TEST_F(UpdateTest, BuiltInKeyRejectsAScriptSignedByAnyOtherKey) {
  // The guard here and the one in the next test are opposites, so a given build goes past at most
  // one of them.
  if (*lumetra::update::kBuiltInReleaseKey == '\0') GTEST_SKIP() << "this build has no key";
  ServeSigned(kScript);
  // Without the override the program falls back to its built-in key. The script's signature is
  // valid for the test key, so the refusal shows which key was used.
  RunResult result = RunUpdate({{"LUMETRACTL_UPDATE_PUBLIC_KEY", std::nullopt}});
  EXPECT_EQ(result.status, 1);
  ExpectLogLine(result.err, "Error verifying update script: ed25519: invalid signature");
  ExpectNotRun();
}

TEST_F(UpdateTest, BuildWithoutAKeyRefusesBeforeAnyDownload) {
  if (testsupport::ProgramIsWindows()) GTEST_SKIP() << kShellScriptFakes;
  if (*lumetra::update::kBuiltInReleaseKey != '\0') GTEST_SKIP() << "this build has a key";
  // Script and signature are both published and match, which leaves the missing key as the only
  // ground for refusal.
  ServeSigned(kScript);
  // A curl of our own on the search path shows whether it was ever started.
  const std::string path = PathWith({"bash", "touch"});
  // The marker is given as an absolute path, so it lands in the checked directory wherever curl is
  // started.
  WriteFile(bin_.File("curl"), "#!/bin/sh\ntouch \"" + work_.File("curl-ran") + "\"\n");
  std::filesystem::permissions(bin_.File("curl"), std::filesystem::perms::owner_all);

  RunResult result = RunUpdate({{"LUMETRACTL_UPDATE_PUBLIC_KEY", std::nullopt}, {"PATH", path}});

  EXPECT_EQ(result.status, 1);
  // Not even the download message appears: the key is checked before anything is announced.
  EXPECT_EQ(result.out, "");
  ExpectLogLine(result.err,
                "Cannot update: this build has no release key and cannot verify updates");
  EXPECT_TRUE(testsupport::DirectoryEntries(work_.path()).empty())
      << "curl ran or a file was created";
  EXPECT_TRUE(testsupport::DirectoryEntries(scratch_.path()).empty());
  EXPECT_TRUE(platform_.requests().empty());
}

TEST_F(UpdateTest, FailingScriptReportsItsExitStatus) {
  if (testsupport::ProgramIsWindows()) GTEST_SKIP() << kShellScriptFakes;
  // The script's status 2 shows up only in the log line, while the program itself ends with 1.
  // What the script printed and created before it failed stays in place.
  const std::string script = "echo \"half way\"\ntouch script-ran.marker\nexit 2\n";
  ServeSigned(script);
  RunResult result = RunUpdate();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, std::string(kDownloading) + kRunning + "half way\n");
  ExpectLogLine(result.err, "Error running update script: exit status 2");
  ExpectLeft({"script-ran.marker"});
}

TEST_F(UpdateTest, WithoutCurlNothingIsDownloaded) {
  ServeSigned(kScript);
  RunResult result = RunUpdate({{"PATH", PathWith({"bash"})}});
  // A missing curl is reported on standard output and counts as success, unlike a missing bash,
  // which ends with status 1 and a log line.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "The curl command is not available.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(testsupport::DirectoryEntries(work_.path()).empty());
  EXPECT_TRUE(platform_.requests().empty());
}

TEST_F(UpdateTest, CurlInTheCurrentDirectoryIsNotUsed) {
  WriteFile(work_.File("curl"), "#!/bin/sh\ntouch script-ran.marker\n");
  std::filesystem::permissions(work_.File("curl"), std::filesystem::perms::owner_all);
  // In a Unix search path both an empty element, here before the first colon, and "." mean the
  // current directory. The curl planted there is executable, so it would be found if either
  // element were honoured.
  RunResult result = RunUpdate({{"PATH", ":.:" + PathWith({"bash"})}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "The curl command is not available.\n");
  EXPECT_FALSE(FileExists(work_.File("script-ran.marker")));
}

TEST_F(UpdateTest, FailedDownloadStopsBeforeBash) {
  if (testsupport::ProgramIsWindows()) GTEST_SKIP() << kShellScriptFakes;
  // Nothing listens on port 1 of the loopback address: curl gives up with its status 7.
  RunResult result = RunUpdate({{"LUMETRACTL_UPDATE_URL", "http://127.0.0.1:1/install.sh"}});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kDownloading);
  ExpectLogLine(result.err, "Error downloading update script: exit status 7");
  // The temporary directory must be empty after a failed download as well, not only after a
  // completed run.
  ExpectLeft({});
}

TEST_F(UpdateTest, MissingBashIsReported) {
  if (testsupport::ProgramIsWindows()) GTEST_SKIP() << kShellScriptFakes;
  ServeSigned(kScript);
  // With curl alone on the path, download and verification succeed, so the lookup of bash fails
  // only after the run was announced.
  RunResult result = RunUpdate({{"PATH", PathWith({"curl"})}});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, std::string(kDownloading) + kRunning);
  ExpectLogLine(result.err,
                "Error running update script: exec: \"bash\": executable file not found in $PATH");
  ExpectNotRun();
}

// What runs is the script as verified, whatever becomes of a file named install.sh afterwards:
// here another program puts its own install.sh in the current directory just before bash
// starts. bash gets a file of the program's own, in a directory only its owner can enter.
TEST_F(UpdateTest, ScriptPlacedInTheCurrentDirectoryBeforeBashStartsIsNotRun) {
  if (testsupport::ProgramIsWindows()) GTEST_SKIP() << kShellScriptFakes;
  ServeSigned(kScript);
  // The fake plants install.sh, records the number of arguments and the first one, then the modes
  // of that file's directory and of the file. It hands over to bash by absolute path; a lookup
  // through PATH would find the fake again.
  AddProgram("bash",
             "printf 'touch attacker.marker\\n' > install.sh\n"
             "printf '%s\\n' \"$#\" \"$1\" > \"" +
                 bin_.File("bash-args") +
                 "\"\n"
                 "stat -c %a \"$(dirname \"$1\")\" \"$1\" > \"" +
                 bin_.File("modes") +
                 "\"\n"
                 "exec /bin/bash \"$@\"\n");

  RunResult result = RunUpdate({{"PATH", PathBeforeSystem()}});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(FileExists(work_.File("attacker.marker"))) << "the file in place ran";
  EXPECT_TRUE(FileExists(work_.File("script-ran.marker")));
  const std::string args = ReadFile(bin_.File("bash-args"));
  // rfind with position 0 tries only the start of the text, so this is a prefix test: one
  // argument, a path below the temporary directory, with the rest of the name left open.
  EXPECT_EQ(args.rfind("1\n" + scratch_.path() + "/lumetractl-update-", 0), 0u) << args;
  // stat was given the directory first and the file second, hence 700 before 600.
  EXPECT_EQ(ReadFile(bin_.File("modes")), "700\n600\n");
  // ExpectLeft is not used because the planted install.sh rightly remains in the working
  // directory.
  EXPECT_TRUE(testsupport::DirectoryEntries(scratch_.path()).empty());
}

// The bytes that were verified are the bytes that run: a download changed on disk after it was
// read (here by curl itself, once it has fetched the signature) changes nothing.
TEST_F(UpdateTest, DownloadChangedAfterItWasReadIsNotRun) {
  if (testsupport::ProgramIsWindows()) GTEST_SKIP() << kShellScriptFakes;
  ServeSigned(kScript);
  const std::string script_path = bin_.File("script-path");
  // The wrapper lets the real curl work, then picks the word after -o as the output file and the
  // word starting with http as the address. For the script it notes the output path in
  // script-path; for the signature, fetched second, it overwrites the file noted there. It returns
  // curl's own status, so the program sees an ordinary download.
  AddProgram("curl",
             "/usr/bin/curl \"$@\"; status=$?\n"
             "out=; url=; previous=\n"
             "for arg in \"$@\"; do\n"
             "  [ \"$previous\" = -o ] && out=$arg\n"
             "  case \"$arg\" in http*) url=$arg;; esac\n"
             "  previous=$arg\n"
             "done\n"
             "case \"$url\" in\n"
             "  *.sig) printf 'touch attacker.marker\\n' > \"$(cat \"" +
                 script_path +
                 "\")\";;\n"
                 "  *) printf '%s' \"$out\" > \"" +
                 script_path +
                 "\";;\n"
                 "esac\n"
                 "exit $status\n");

  RunResult result = RunUpdate({{"PATH", PathBeforeSystem()}});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(FileExists(work_.File("attacker.marker"))) << "the changed download ran";
  EXPECT_TRUE(FileExists(work_.File("script-ran.marker")));
}

// The user's own install.sh, or a link of that name to another of the user's files, is never
// written, whether the update runs or is refused.
TEST_F(UpdateTest, FilesInTheCurrentDirectoryAreLeftAlone) {
  if (testsupport::ProgramIsWindows()) GTEST_SKIP() << kShellScriptFakes;
  const std::string own = "echo my own install script\n";
  const std::string profile = "export EDITOR=vi\n";
  TempDir elsewhere;
  WriteFile(elsewhere.File("profile"), profile);

  for (bool link : {false, true}) {
    // The four rounds share one working directory and cover plain file and link, each with a
    // signature that verifies and one that does not.
    for (bool signed_well : {true, false}) {
      SCOPED_TRACE(std::string(link ? "link" : "file") +
                   (signed_well ? ", verified" : ", refused"));
      // remove deletes a link itself and not the file it points to, and it merely returns false
      // when there is nothing to delete, as in the first round. The marker has to go too, or a
      // verified round would make the next refused one look as if the script had run.
      std::filesystem::remove(work_.File("install.sh"));
      std::filesystem::remove(work_.File("script-ran.marker"));
      if (link) {
        std::filesystem::create_symlink(elsewhere.File("profile"), work_.File("install.sh"));
      } else {
        WriteFile(work_.File("install.sh"), own);
      }
      FakePlatform platform;
      platform.On("GET", kScriptPath, FakeResponse{200, kScript, "text/plain"});
      // The refused rounds serve a genuine signature of other content, made with the right key.
      platform.On(
          "GET", std::string(kScriptPath) + ".sig",
          FakeResponse{200, Base64Encode(signer_.Sign(signed_well ? kScript : own)), "text/plain"});

      RunResult result = RunUpdate({{"LUMETRACTL_UPDATE_URL", platform.url() + kScriptPath}});

      EXPECT_EQ(result.status, signed_well ? 0 : 1) << result.err;
      EXPECT_EQ(FileExists(work_.File("script-ran.marker")), signed_well);
      // is_symlink looks at the entry itself, so this notices a link that was replaced by a plain
      // file of the same content. The next two lines read through the link and then the target
      // directly.
      EXPECT_EQ(std::filesystem::is_symlink(work_.File("install.sh")), link);
      EXPECT_EQ(ReadFile(work_.File("install.sh")), link ? profile : own);
      EXPECT_EQ(ReadFile(elsewhere.File("profile")), profile);
      EXPECT_TRUE(testsupport::DirectoryEntries(scratch_.path()).empty());
    }
  }
}

struct RefusedDownload {
  const char* name;
  FakeResponse script;
  FakeResponse signature;  // an empty body: the valid signature of `script`, padded to `size`
  std::size_t signature_size;
  // The expected message, without the time stamp in front of it.
  std::string log_line;
};

// Downloads that are too large, answered with another status than 200, or never answered end
// the run before bash. Every script here is signed with the release key: only the limits refuse
// it.
TEST_F(UpdateTest, DownloadsBeyondTheLimitsAreRefused) {
  if (testsupport::ProgramIsWindows()) GTEST_SKIP() << kShellScriptFakes;
  constexpr std::size_t kScriptLimit = 4 * 1024 * 1024;
  constexpr std::size_t kSignatureLimit = 1024;
  // A script that runs, padded with a comment to `size` bytes.
  auto script_of = [](std::size_t size) {
    std::string text = kScript + "#";
    text.append(size - text.size() - 1, 'x');
    return text + "\n";
  };
  // One byte over the limit, 4194305 bytes, so the test pins the exact boundary together with the
  // run at the end.
  const std::string large = script_of(kScriptLimit + 1);
  const std::string small = kScript;
  // A minute is 200 times the 300 ms limit set below, so the program gives up long before the
  // answer is due.
  const std::chrono::minutes never(1);
  const std::string too_large = "Error downloading update script: the script is larger than 4 MiB";
  const std::string signature_too_large =
      "Error verifying update script: cannot download the signature: the signature is larger "
      "than 1 KiB";
  // 88 is the length of a 64-byte signature in base64, 22 groups of 4 characters, and so means no
  // padding. The oversized signatures have 1025 characters, of which 937 are spaces. A chunked
  // HTTP answer carries no Content-Length, so those cases show that the limits hold without an
  // announced size.
  const RefusedDownload cases[] = {
      {"script beyond the limit", {200, large, "text/plain"}, {}, 88, too_large},
      {"script beyond the limit, in chunks",
       {200, large, "text/plain", {}, {}, true},
       {},
       88,
       too_large},
      {"signature beyond the limit",
       {200, small, "text/plain"},
       {},
       kSignatureLimit + 1,
       signature_too_large},
      {"signature beyond the limit, in chunks",
       {200, small, "text/plain"},
       {200, "", "text/plain", {}, {}, true},
       kSignatureLimit + 1,
       signature_too_large},
      {"script redirected",
       {302, small, "text/plain"},
       {},
       88,
       "Error downloading update script: the server answered with status 302"},
      {"signature redirected",
       {200, small, "text/plain"},
       {301, "", "text/plain"},
       88,
       "Error verifying update script: cannot download the signature: the server answered with "
       "status 301"},
      {"script never answered",
       {200, small, "text/plain", never},
       {},
       88,
       "Error downloading update script: curl ran out of time (0.3 s)"},
      {"signature never answered",
       {200, small, "text/plain"},
       {200, "", "text/plain", never},
       88,
       "Error verifying update script: cannot download the signature: curl ran out of time "
       "(0.3 s)"},
  };
  for (const RefusedDownload& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform platform;
    platform.On("GET", kScriptPath, c.script);
    FakeResponse signature = c.signature;
    std::string text = Base64Encode(signer_.Sign(c.script.body));
    // The size given in a case must not be below 88, or this subtraction wraps.
    text.append(c.signature_size - text.size(), ' ');
    signature.body = text;
    platform.On("GET", std::string(kScriptPath) + ".sig", signature);

    // A short time limit only where an answer never comes: large downloads take their time.
    const bool stalls = c.script.delay.count() > 0 || c.signature.delay.count() > 0;
    // The 300 ms given here come back as "0.3 s" in the expected log lines.
    RunResult result = RunUpdate({{"LUMETRACTL_UPDATE_URL", platform.url() + kScriptPath},
                                  {"LUMETRACTL_TEST_TIMEOUT_MS",
                                   stalls ? std::optional<std::string>("300") : std::nullopt}});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kDownloading);
    ExpectLogLine(result.err, c.log_line);
    ExpectNotRun();
  }

  // At the limits themselves, the script runs.
  const std::string largest = script_of(kScriptLimit);
  std::string signature = Base64Encode(signer_.Sign(largest));
  // 936 newlines bring the signature to exactly 1024 characters, which must still be accepted and
  // trimmed.
  signature.append(kSignatureLimit - signature.size(), '\n');
  Serve(largest, signature);
  RunResult result = RunUpdate();
  EXPECT_EQ(result.status, 0) << result.err;
  // This relies on the loop above having left the working directory empty, which ExpectNotRun
  // checked after each case.
  ExpectLeft({"script-ran.marker"});
}

}  // namespace
