// Files on Windows: the atomic replace, owner-only access lists read back from the system, device
// names, and names in UTF-8.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "util/files.h"
#include "util/win32.h"

namespace lumetra::util {
namespace {

// The access list of `path` as the system reports it.
struct Access {
  // Stays false when the file cannot be opened or its list cannot be read, so that an empty
  // `allowed` is not mistaken for a list without entries.
  bool read = false;
  // Set when the list is closed to entries inherited from the parent directory.
  bool is_protected = false;
  std::vector<std::pair<std::string, ACCESS_MASK>> allowed;  // SID text, rights
  // Entries of a type other than plain allow, such as deny entries. They are only counted, since
  // an owner-only list has none.
  int other_entries = 0;
};

// Gives "?" when the conversion fails, which matches no real SID text. The system allocates
// `text`, so it is freed once the narrow copy exists.
std::string SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return "?";
  std::string narrow = win32::Narrow(text);
  LocalFree(text);
  return narrow;
}

// Asks twice: the first call has no buffer and only reports the size needed, the second fills it.
// The SID lies inside `buffer`, so it is turned into text before the buffer goes; the token can be
// closed earlier because the data is a copy.
std::string CurrentUserSid() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  return SidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

Access AccessOf(const std::string& path) {
  Access access;
  // READ_CONTROL is enough to read the access list and asks for nothing of the content.
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory, which the tests of
  // private directories pass in.
  HANDLE handle = CreateFileW(win32::Widen(path).c_str(), READ_CONTROL,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return access;
  ACL* acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // `acl` points into `descriptor` and is not freed by itself; the descriptor has to stay until
  // the loop has read the entries.
  if (GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                      nullptr, &descriptor) == ERROR_SUCCESS) {
    access.read = true;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    access.is_protected = (control & SE_DACL_PROTECTED) != 0;
    // A null list means full access for everyone on Windows. It leaves `allowed` empty here, so
    // ExpectOwnerOnly fails on the count of entries.
    for (DWORD i = 0; acl != nullptr && i < acl->AceCount; ++i) {
      void* entry = nullptr;
      GetAce(acl, i, &entry);
      // Every entry starts with the same header, so its type can be read through this cast; the
      // mask and the SID are used only once the type is known to fit.
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
      if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE) {
        // SidStart is the first part of a SID stored inside the entry, so its address serves as
        // the SID.
        access.allowed.emplace_back(SidText(&allowed->SidStart), allowed->Mask);
      } else {
        ++access.other_entries;
      }
    }
    LocalFree(descriptor);
  }
  CloseHandle(handle);
  return access;
}

// Demands a protected list with exactly one entry, full access for the current user. An ASSERT
// here leaves only this function: the failure is recorded, but the calling test goes on.
void ExpectOwnerOnly(const std::string& path) {
  const Access access = AccessOf(path);
  ASSERT_TRUE(access.read) << path;
  EXPECT_TRUE(access.is_protected) << path;
  EXPECT_EQ(access.other_entries, 0) << path;
  ASSERT_EQ(access.allowed.size(), 1u) << path;
  EXPECT_EQ(access.allowed[0].first, CurrentUserSid()) << path;
  EXPECT_EQ(access.allowed[0].second, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS)) << path;
}

// Grants Everyone read access besides what the file has: a file left loose by someone else.
void Loosen(const std::string& path) {
  EXPLICIT_ACCESSW everyone{};
  everyone.grfAccessPermissions = GENERIC_READ;
  everyone.grfAccessMode = GRANT_ACCESS;
  everyone.grfInheritance = NO_INHERITANCE;
  everyone.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  everyone.Trustee.ptstrName = const_cast<wchar_t*>(L"EVERYONE");
  ACL* acl = nullptr;
  // With no old list to merge into, the new list holds the Everyone entry alone.
  ASSERT_EQ(SetEntriesInAclW(1, &everyone, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
  std::wstring wide = win32::Widen(path);
  // The unprotected flag opens the file to inheritance again, so entries of the parent directory
  // join the one for Everyone. That leaves a list which is both unprotected and too wide, two
  // things a later write has to put right.
  ASSERT_EQ(SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, acl, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  LocalFree(acl);
}

// Whether the system keeps the access list a file is given. Wine does not (it makes one up from the
// POSIX mode), so there the tests of access lists are skipped; Windows always does.
bool KeepsAccessLists(const testsupport::TempDir& dir) {
  const std::string probe = dir.File("probe");
  // A probe that cannot be created counts as a list not kept, so the caller skips its checks.
  if (WriteNewFile(probe, "").has_value()) return false;
  const Access access = AccessOf(probe);
  // Removed at once, because a test that goes on from here compares the whole directory listing.
  DeleteFileW(win32::Widen(probe).c_str());
  return access.is_protected;
}

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper function it
// would leave only the helper and the test would run on.
#define SKIP_WITHOUT_ACCESS_LISTS(dir)                                                  \
  if (!KeepsAccessLists(dir)) {                                                         \
    GTEST_SKIP() << "this system makes access lists up instead of keeping them (Wine)"; \
  }

// Looks at content and listing only, so it also runs where access lists are not kept.
TEST(WindowsFiles, AtomicReplaceLeavesOneFile) {
  testsupport::TempDir dir;
  const std::string path = dir.File("config.json");
  ASSERT_FALSE(WriteFileAtomically(path, "[]").has_value());
  EXPECT_EQ(testsupport::ReadFile(path), "[]");
  ASSERT_FALSE(WriteFileAtomically(path, "[\n {}\n]").has_value());
  EXPECT_EQ(testsupport::ReadFile(path), "[\n {}\n]");
  EXPECT_EQ(testsupport::DirectoryEntries(dir.path()), std::vector<std::string>{"config.json"});
}

TEST(WindowsFiles, AtomicReplaceLeavesAnOwnerOnlyFile) {
  testsupport::TempDir dir;
  SKIP_WITHOUT_ACCESS_LISTS(dir);
  const std::string path = dir.File("config.json");
  ASSERT_FALSE(WriteFileAtomically(path, "[]").has_value());
  EXPECT_EQ(testsupport::ReadFile(path), "[]");
  ExpectOwnerOnly(path);

  // The same content: the file stays, its loose access list is tightened.
  Loosen(path);
  // Proves that Loosen took effect: one entry inherited and one for Everyone. Otherwise the checks
  // below could pass on a file that was never loose.
  EXPECT_EQ(AccessOf(path).allowed.size(), 2u);
  ASSERT_FALSE(WriteFileAtomically(path, "[]").has_value());
  ExpectOwnerOnly(path);

  // Other content replaces a loose file with an owner-only one.
  Loosen(path);
  ASSERT_FALSE(WriteFileAtomically(path, "[\n {}\n]").has_value());
  EXPECT_EQ(testsupport::ReadFile(path), "[\n {}\n]");
  ExpectOwnerOnly(path);
  EXPECT_EQ(testsupport::DirectoryEntries(dir.path()), std::vector<std::string>{"config.json"});
}

// Windows takes these names for devices in any directory, in either case and also with an
// extension, so "nul.json" would swallow the accounts written to it. Reading, replacing and
// creating must each refuse them.
TEST(WindowsFiles, DeviceNamesAndDirectoriesAreNeverTheAccountFile) {
  testsupport::TempDir dir;
  for (const char* name :
       {"NUL", "nul.json", "CON", "con", "COM1", "lpt9.txt", "AUX", "PRN.x", "CONOUT$"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.File(name);
    std::optional<Error> written = WriteFileAtomically(path, "[]");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->message(), "open " + path + ": not a regular file");
    Result<std::string> read = ReadRegularFile(path);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message(), "open " + path + ": not a regular file");
    std::optional<Error> created = WriteNewFile(path, "x");
    ASSERT_TRUE(created.has_value());
  }
  // Names that only start like a device are files like any other.
  for (const char* name : {"COM10", "console.json", "nullable"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WriteFileAtomically(dir.File(name), "[]").has_value());
  }

  // A directory in the place of the file gets an error text of its own, unlike the devices above.
  std::filesystem::create_directories(dir.File("config.json"));
  std::optional<Error> over_directory = WriteFileAtomically(dir.File("config.json"), "[]");
  ASSERT_TRUE(over_directory.has_value());
  EXPECT_EQ(over_directory->message(), "open " + dir.File("config.json") + ": is a directory");
}

TEST(WindowsFiles, NamesInUtf8ReachTheSystemAsUnicode) {
  testsupport::TempDir dir;
  const std::string name = "日本-ü.json";
  const std::string path = dir.File(name);
  ASSERT_FALSE(WriteFileAtomically(path, "[\"日本\"]").has_value());
  // The system holds the name in UTF-16, as a program of its own would see it.
  WIN32_FIND_DATAW found{};
  // The pattern is plain ASCII after the directory, so the Japanese name comes from the system and
  // is not an echo of what was asked for.
  HANDLE search = FindFirstFileW(win32::Widen(dir.path() + "\\*.json").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // The first match is already copied into `found`, so the search can be closed before the name is
  // compared.
  FindClose(search);
  EXPECT_EQ(std::wstring(found.cFileName), L"\u65e5\u672c-\u00fc.json");

  Result<std::string> read = ReadRegularFile(path);
  ASSERT_TRUE(read.ok()) << read.error().message();
  EXPECT_EQ(*read, "[\"日本\"]");
  EXPECT_FALSE(IsMissing(path));
  EXPECT_TRUE(IsMissing(dir.File("日本-missing")));

  // The second call must arrive at the same file as the first to fail, and its message must give
  // the name back in UTF-8.
  ASSERT_FALSE(WriteNewFile(dir.File("日本.new"), "new").has_value());
  std::optional<Error> again = WriteNewFile(dir.File("日本.new"), "other");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->message(), "open " + dir.File("日本.new") + ": file exists");
}

TEST(WindowsFiles, PrivateDirectoriesAreTheUsersAlone) {
  testsupport::TempDir root;
  SKIP_WITHOUT_ACCESS_LISTS(root);
  // Neither "a" nor "b" exists yet, and the path mixes in forward slashes and a trailing one. The
  // outermost and the innermost directory are checked, so restricting just the last one made would
  // not do.
  ASSERT_FALSE(MakePrivateDirectories(root.File("a/b/日本/")).has_value());
  ExpectOwnerOnly(root.File("a"));
  ExpectOwnerOnly(root.File("a/b/日本"));
  ASSERT_FALSE(WriteNewFile(root.File("new"), "new").has_value());
  ExpectOwnerOnly(root.File("new"));
  TemporaryDirectory scratch(TemporaryPattern(root.path(), "scratch-"));
  ASSERT_FALSE(scratch.Create().has_value());
  ExpectOwnerOnly(scratch.path());
}

TEST(WindowsFiles, DirectoriesAreMadeWholeAndTemporaryOnesGoWithWhatTheyHold) {
  testsupport::TempDir root;
  ASSERT_FALSE(MakePrivateDirectories(root.File("a/b/日本/")).has_value());
  // The system knows the folder by its name in UTF-16.
  const DWORD made =
      GetFileAttributesW((win32::Widen(root.path()) + L"\\a\\b\\\u65e5\u672c").c_str());
  // Must come before the next check: INVALID_FILE_ATTRIBUTES has all bits set, so a missing folder
  // would pass for a directory.
  ASSERT_NE(made, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(made & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_FALSE(MakePrivateDirectories(root.File("a/b")).has_value());  // already there
  testsupport::WriteFile(root.File("file"), "x");
  // An existing directory is fine, but a file of that name is an error, as nothing could be put
  // below it.
  std::optional<Error> over_file = MakePrivateDirectories(root.File("file"));
  ASSERT_TRUE(over_file.has_value());
  EXPECT_EQ(over_file->message(), "mkdir " + root.File("file") + ": not a directory");

  std::string path;
  {
    TemporaryDirectory scratch(TemporaryPattern(root.path(), "scratch-"));
    ASSERT_FALSE(scratch.Create().has_value());
    path = scratch.path();
    // The 9 characters are the separator and the 8 of "scratch-"; what follows them differs from
    // run to run.
    EXPECT_EQ(path.substr(0, root.path().size() + 9), root.path() + "\\scratch-");
    testsupport::WriteFile(scratch.File("file"), "x");
    std::filesystem::create_directories(scratch.File("inner/deeper"));
    testsupport::WriteFile(scratch.File("inner/deeper/file"), "x");
  }
  EXPECT_FALSE(std::filesystem::exists(path));

  // The pattern is written out here, so the message can be compared exactly: it names the pattern
  // with its X's still in place.
  TemporaryDirectory missing(root.File("no-such-dir/scratch-XXXXXX"));
  std::optional<Error> failed = missing.Create();
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->message(),
            "mkdir " + root.File("no-such-dir/scratch-XXXXXX") + ": no such file or directory");
}

}  // namespace
}  // namespace lumetra::util
