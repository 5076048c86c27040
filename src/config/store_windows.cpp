#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <map>

#include "config/store.h"
#include "config/store_system.h"
#include "util/win32.h"

namespace lumetra::config {
namespace {

// Locks held by this process, per directory: the mutex and how many holders share it.
struct HeldLock {
  HANDLE mutex = nullptr;
  int holders = 0;
};
using LockKey = std::pair<unsigned long long, unsigned long long>;
std::map<LockKey, HeldLock>& HeldLocks() {
  static std::map<LockKey, HeldLock> locks;
  return locks;
}

}  // namespace

std::string HomeDirectory(const Settings& settings) {
  if (settings.user_profile && !settings.user_profile->empty()) return *settings.user_profile;
  wchar_t* profile = nullptr;
  std::string home;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &profile)) &&
      profile != nullptr) {
    home = util::win32::Narrow(profile);
  }
  CoTaskMemFree(profile);
  return home;
}

bool NothingAt(const std::string& path) {
  if (GetFileAttributesW(util::win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY;
}

// Windows has no lock on a directory that every process of the user can wait for, so the lock is
// a named mutex of the user's session whose name is the directory's identity (volume and file
// index): every spelling of the path, a junction included, names the same one. The system gives
// it up when its holder ends however it ends, as a flock is given up.
AccountFileLock::AccountFileLock(const std::string& config_dir) {
  HANDLE directory = CreateFileW(util::win32::Widen(config_dir).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) return;  // no directory: nothing to guard
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(directory, &info) != 0;
  CloseHandle(directory);
  if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return;
  key_ = {info.dwVolumeSerialNumber,
          (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  counted_ = true;
  HeldLock& held = HeldLocks()[key_];
  if (held.holders++ > 0) return;  // already held by this process: never wait for ourselves

  wchar_t name[96];
  std::swprintf(name, sizeof name / sizeof name[0], L"Local\\lumetractl-accounts-%llx-%llx",
                key_.first, key_.second);
  held.mutex = CreateMutexW(nullptr, FALSE, name);
  // WAIT_ABANDONED: the last holder ended without letting go; the lock is ours all the same.
  if (held.mutex != nullptr) WaitForSingleObject(held.mutex, INFINITE);
}

AccountFileLock::~AccountFileLock() {
  if (!counted_) return;
  auto found = HeldLocks().find(key_);
  if (found == HeldLocks().end() || --found->second.holders > 0) return;
  if (found->second.mutex != nullptr) {
    ReleaseMutex(found->second.mutex);
    CloseHandle(found->second.mutex);
  }
  HeldLocks().erase(found);
}

}  // namespace lumetra::config
