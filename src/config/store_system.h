#pragma once

#include <string>

#include "app/settings.h"

// The parts of the account store that each system does its own way (store_posix.cpp,
// store_windows.cpp), besides the lock (AccountFileLock in store.h).
namespace lumetra::config {

// The home directory: HOME, else the user database (POSIX systems); USERPROFILE, else the
// profile folder Windows knows for the user. Empty when none answers.
std::string HomeDirectory(const Settings& settings);

// True when nothing is at `path`, not even the directories on the way to it.
bool NothingAt(const std::string& path);

}  // namespace lumetra::config
