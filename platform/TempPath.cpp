#include "platform/TempPath.h"

#include "platform/RunLeftovers.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex tempMutex;
std::string tempDirectory;  // with trailing '/', empty until created
bool cleanupRegistered = false;

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  std::remove(path);  // unlink for files and links, rmdir for (emptied) directories
  return 0;
}

void RemoveAtExit() {
  RemoveTempPath();
}

}  // namespace

std::string TempPath() {
  std::lock_guard lock(tempMutex);
  if (!tempDirectory.empty()) return tempDirectory;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
  if (pattern.back() != '/') pattern += '/';
  // A show killed before it could clean up left its folder; once its process is gone, it goes.
  RemoveLeftoversOfDeadRuns(pattern, "c64show-");
  pattern += RunNamePattern("c64show-");
  if (mkdtemp(pattern.data()) == nullptr) return "";  // mkdtemp makes it 0700
  tempDirectory = pattern + "/";
  if (!cleanupRegistered) {
    cleanupRegistered = true;
    std::atexit(RemoveAtExit);
  }
  return tempDirectory;
}

void RemoveTempPath() {
  std::lock_guard lock(tempMutex);
  if (tempDirectory.empty()) return;
  // Depth first, physical walk: symbolic links are removed themselves, never followed.
  nftw(tempDirectory.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  tempDirectory.clear();
}

}  // namespace platform
