#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "util/files.h"
#include "util/interruption.h"
#include "util/random_bytes.h"
#include "util/strings.h"
#include "util/win32.h"

namespace lumetra::util {
namespace {

using win32::Widen;
using win32::WindowsError;

Error NotRegular(const std::string& path) {
  return Error("open " + path + ": not a regular file");
}

// A handle closed when this ends.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool ok() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  bool Close() {
    if (!ok()) return true;
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// The names Windows gives its devices in every directory: "C:\cfg\NUL" (and "nul.json") is the
// null device, not a file of ours.
bool IsDeviceName(const std::string& path) {
  std::string name = BaseOf(path);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && (name.back() == ' ' || name.back() == ':')) name.pop_back();
  name = ToLower(name);
  if (name == "con" || name == "prn" || name == "aux" || name == "nul" || name == "conin$" ||
      name == "conout$") {
    return true;
  }
  return name.size() == 4 && (name.starts_with("com") || name.starts_with("lpt")) &&
         name[3] >= '0' && name[3] <= '9';
}

// The current user's SID, from the process token.
class CurrentUser {
 public:
  CurrentUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer_.resize(size);
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer_.data(), size, &size)) {
      sid_ = reinterpret_cast<TOKEN_USER*>(buffer_.data())->User.Sid;
    }
    CloseHandle(token);
  }
  PSID sid() const { return sid_; }

 private:
  std::vector<unsigned char> buffer_;
  PSID sid_ = nullptr;
};

// A protected access list (nothing inherited from the parent) whose one entry grants the
// current user everything; for a directory, inherited by what is made in it.
class OwnerOnlyAccess {
 public:
  explicit OwnerOnlyAccess(bool directory) {
    if (user_.sid() == nullptr) return;
    const DWORD size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user_.sid());
    acl_.resize(size);
    ACL* acl = reinterpret_cast<ACL*>(acl_.data());
    const DWORD inheritance = directory ? (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) : 0;
    if (!InitializeAcl(acl, size, ACL_REVISION) ||
        !AddAccessAllowedAceEx(acl, ACL_REVISION, inheritance, FILE_ALL_ACCESS, user_.sid()) ||
        !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
      acl_.clear();
      return;
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
  }

  // For CreateFileW and CreateDirectoryW; null (the inherited default) when the list could not
  // be built.
  SECURITY_ATTRIBUTES* attributes() { return acl_.empty() ? nullptr : &attributes_; }
  ACL* acl() { return acl_.empty() ? nullptr : reinterpret_cast<ACL*>(acl_.data()); }

  // True when `acl` is exactly this list: one entry allowing the current user everything.
  bool Matches(ACL* acl, SECURITY_DESCRIPTOR_CONTROL control) const {
    if (acl == nullptr || acl->AceCount != 1 || (control & SE_DACL_PROTECTED) == 0) return false;
    void* entry = nullptr;
    if (!GetAce(acl, 0, &entry)) return false;
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    return allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && allowed->Mask == FILE_ALL_ACCESS &&
           EqualSid(const_cast<DWORD*>(&allowed->SidStart), user_.sid());
  }

 private:
  CurrentUser user_;
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
};

bool WriteAll(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, content.data(), chunk, &written, nullptr)) return false;
    content.remove_prefix(written);
  }
  return true;
}

// Six letters or digits from the secure random source (mkstemp's "XXXXXX").
std::string RandomLetters() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6] = {};
  if (!FillRandom(bytes, sizeof bytes)) {
    // Unique enough to try: CREATE_NEW refuses a name that is taken either way.
    const unsigned long long ticks = GetTickCount64() ^ GetCurrentProcessId();
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
      bytes[i] = static_cast<unsigned char>(ticks >> (8 * i));
    }
  }
  std::string letters;
  for (unsigned char byte : bytes) letters += kLetters[byte % (sizeof kLetters - 1)];
  return letters;
}

// Removes the temporary files that a killed run left beside `target` (each may hold secrets).
// Only plain files with our name pattern go, never a link; the caller holds the directory lock,
// so none of them belongs to a write in progress.
void RemoveStaleTemporaryFiles(const std::string& target) {
  const std::string directory = DirectoryOf(target);
  const std::string base = BaseOf(target);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(Widen(directory + "\\.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = win32::Narrow(found.cFileName);
    const DWORD skipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if ((found.dwFileAttributes & skipped) == 0 && IsTemporaryNameOf(name, base)) {
      (void)DeleteFileW(Widen(directory + "\\" + name).c_str());
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// What is at `path`: nothing (ERROR_FILE_NOT_FOUND and the like), a directory or something else.
struct Found {
  DWORD error = ERROR_SUCCESS;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  bool directory() const {
    return error == ERROR_SUCCESS && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
};

Found Look(const std::string& path) {
  Found found;
  found.attributes = GetFileAttributesW(Widen(path).c_str());
  if (found.attributes == INVALID_FILE_ATTRIBUTES) found.error = GetLastError();
  return found;
}

bool IsMissingError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Opens an existing file to read it; anything but a file on a disk (a device, a pipe, the
// console) is refused without reading.
Result<HANDLE> OpenToRead(const std::string& path, bool regular_only) {
  if (regular_only && IsDeviceName(path)) return NotRegular(path);
  if (regular_only) {
    const Found found = Look(path);
    if (found.directory()) return SystemError("read", path, EISDIR);
  }
  HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return WindowsError("open", path, GetLastError());
  if (regular_only && GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return NotRegular(path);
  }
  return file;
}

Result<std::string> ReadOpenFile(HANDLE file, const std::string& path, std::size_t max_bytes) {
  Handle owned(file);
  std::string content;
  std::size_t used = 0;
  while (used < max_bytes) {
    if (used == content.size()) {
      content.resize(std::min(max_bytes, std::max<std::size_t>(4096, used * 2)));
    }
    const DWORD wanted = static_cast<DWORD>(
        std::min<std::size_t>(std::min(content.size(), max_bytes) - used, 1 << 20));
    DWORD count = 0;
    if (!ReadFile(file, content.data() + used, wanted, &count, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_BROKEN_PIPE) break;  // the writing end closed: the end of the content
      return WindowsError("read", path, error);
    }
    if (count == 0) break;
    used += count;
  }
  content.resize(used);
  return content;
}

MaybeError SetOwnerOnly(const std::string& path, OwnerOnlyAccess& access) {
  if (access.acl() == nullptr) return SystemError("chmod", path, EPERM);
  std::wstring wide = Widen(path);
  const DWORD failed = SetNamedSecurityInfoW(
      wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
      nullptr, nullptr, access.acl(), nullptr);
  if (failed != ERROR_SUCCESS) return WindowsError("chmod", path, failed);
  return std::nullopt;
}

}  // namespace

MaybeError KeepOwnerOnly(const std::string& path) {
  OwnerOnlyAccess access(/*directory=*/false);
  std::wstring wide = Widen(path);
  ACL* current = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD failed = GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                             nullptr, nullptr, &current, nullptr, &descriptor);
  if (failed != ERROR_SUCCESS) return WindowsError("stat", path, failed);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  const bool owner_only = access.Matches(current, control);
  LocalFree(descriptor);
  if (owner_only) return std::nullopt;
  return SetOwnerOnly(path, access);
}

MaybeError WriteFileAtomically(const std::string& path, std::string_view content) {
  if (IsDeviceName(path)) return NotRegular(path);
  RemoveStaleTemporaryFiles(path);

  const Found existing = Look(path);
  const bool exists = existing.error == ERROR_SUCCESS;
  if (exists) {
    if (existing.directory()) return SystemError("open", path, EISDIR);
    // Many writes repeat what the file already holds; leaving it alone saves a flush to disk on
    // every start. Only a looser access list is tightened.
    Result<HANDLE> opened = OpenToRead(path, /*regular_only=*/true);
    if (!opened) return opened.error();
    Result<std::string> current = ReadOpenFile(*opened, path, std::string::npos);
    if (current && *current == content) return KeepOwnerOnly(path);
  }

  // Declared first, so that it ends last: no Ctrl+C ends the run while the temporary file exists.
  HeldInterruptions hold_interruptions;
  OwnerOnlyAccess access(/*directory=*/false);
  const std::string directory = DirectoryOf(path);
  std::wstring temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = Widen(directory + "\\" + TemporaryNameOf(BaseOf(path), RandomLetters()));
    created = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, access.attributes(), CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    error = created == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  if (created == INVALID_HANDLE_VALUE) return WindowsError("open", path, error);
  Handle file(created);
  // Removes the temporary file on every way out but the rename.
  auto remove = [&temporary](std::wstring*) { DeleteFileW(temporary.c_str()); };
  std::unique_ptr<std::wstring, decltype(remove)> removal(&temporary, remove);

  if (!WriteAll(file.get(), content)) return WindowsError("write", path, GetLastError());
  if (!FlushFileBuffers(file.get())) return WindowsError("sync", path, GetLastError());
  if (!file.Close()) return WindowsError("close", path, GetLastError());
  // A reader of the old file (another run, a virus scanner) may hold it for a moment without
  // sharing its deletion: the rename is tried again for about a second before it fails.
  const std::wstring target = Widen(path);
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      break;
    }
    const DWORD failed = GetLastError();
    if (attempt == 40 || (failed != ERROR_ACCESS_DENIED && failed != ERROR_SHARING_VIOLATION)) {
      return WindowsError("rename", path, failed);
    }
    Sleep(25);
  }
  (void)removal.release();
  return std::nullopt;
}

Result<std::string> ReadWholeFile(const std::string& path) {
  Result<HANDLE> opened = OpenToRead(path, /*regular_only=*/false);
  if (!opened) return opened.error();
  return ReadOpenFile(*opened, path, std::string::npos);
}

Result<std::string> ReadRegularFile(const std::string& path) {
  return ReadRegularFileUpTo(path, std::string::npos);
}

Result<std::string> ReadRegularFileUpTo(const std::string& path, std::size_t max_bytes) {
  Result<HANDLE> opened = OpenToRead(path, /*regular_only=*/true);
  if (!opened) return opened.error();
  return ReadOpenFile(*opened, path, max_bytes);
}

MaybeError WriteNewFile(const std::string& path, std::string_view content) {
  if (IsDeviceName(path)) return NotRegular(path);
  OwnerOnlyAccess access(/*directory=*/false);
  // CREATE_NEW refuses anything at `path`, a link included (never followed).
  HANDLE created =
      CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, access.attributes(), CREATE_NEW,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (created == INVALID_HANDLE_VALUE) return WindowsError("open", path, GetLastError());
  Handle file(created);
  if (!WriteAll(file.get(), content)) return WindowsError("write", path, GetLastError());
  if (!file.Close()) return WindowsError("close", path, GetLastError());
  return std::nullopt;
}

namespace {

// Removes everything in `directory`; a link or junction goes itself, what it points at stays.
void RemoveEntries(const std::wstring& directory) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<WIN32_FIND_DATAW> entries;  // read whole first: removing while reading may skip
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") entries.push_back(found);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const WIN32_FIND_DATAW& entry : entries) {
    const std::wstring path = directory + L"\\" + entry.cFileName;
    const bool directory_entry = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
      SetFileAttributesW(path.c_str(), entry.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if (directory_entry) {
      if (!link) RemoveEntries(path);
      RemoveDirectoryW(path.c_str());
    } else {
      DeleteFileW(path.c_str());
    }
  }
}

}  // namespace

MaybeError TemporaryDirectory::Create() {
  const std::string pattern = path_;
  if (!pattern.ends_with("XXXXXX")) return SystemError("mkdir", pattern, EINVAL);
  OwnerOnlyAccess access(/*directory=*/true);
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = pattern.substr(0, pattern.size() - 6) + RandomLetters();
    if (CreateDirectoryW(Widen(path_).c_str(), access.attributes())) {
      created_ = true;
      return std::nullopt;
    }
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
  }
  path_ = pattern;
  return WindowsError("mkdir", pattern, error);
}

TemporaryDirectory::~TemporaryDirectory() {
  if (!created_) return;
  const std::wstring path = Widen(path_);
  RemoveEntries(path);
  RemoveDirectoryW(path.c_str());
}

std::string TemporaryPattern(std::string_view temporary_dir, std::string_view prefix) {
  std::string root;
  if (IsAbsolutePath(temporary_dir)) {
    root = temporary_dir;
  } else {
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    root = length > 0 && length <= MAX_PATH + 1 ? win32::Narrow(std::wstring_view(buffer, length))
                                                : "C:\\Windows\\Temp";
  }
  while (root.size() > PathRootLength(root) && IsPathSeparator(root.back())) root.pop_back();
  if (root.empty() || !IsPathSeparator(root.back())) root += kPathSeparator;
  return root + std::string(prefix) + "XXXXXX";
}

MaybeError MakePrivateDirectories(const std::string& dir) {
  std::string trimmed = dir;
  while (trimmed.size() > PathRootLength(trimmed) && IsPathSeparator(trimmed.back())) {
    trimmed.pop_back();
  }
  const Found found = Look(trimmed);
  if (found.error == ERROR_SUCCESS) {
    if (found.directory()) return std::nullopt;
    return SystemError("mkdir", dir, ENOTDIR);
  }
  if (trimmed.size() <= PathRootLength(trimmed)) return WindowsError("mkdir", dir, found.error);
  const std::string parent = DirectoryOf(trimmed);
  if (parent != "." && parent != trimmed) {
    if (MaybeError failed = MakePrivateDirectories(parent)) return failed;
  }
  OwnerOnlyAccess access(/*directory=*/true);
  if (!CreateDirectoryW(Widen(trimmed).c_str(), access.attributes())) {
    const DWORD error = GetLastError();
    // Another run may have made it meanwhile.
    if (Look(trimmed).directory()) return std::nullopt;
    return WindowsError("mkdir", dir, error);
  }
  return std::nullopt;
}

bool IsMissing(const std::string& path) {
  return IsMissingError(Look(path).error);
}

}  // namespace lumetra::util
