#include "platform/RunLeftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace platform {
namespace {

constexpr size_t UniquePart = 6;  // mkstemp's XXXXXX

// The process id in "<...stem><pid>-XXXXXX", or 0 when the name is not of that form.
pid_t OwnerOf(std::string_view name, std::string_view stem, bool stemAnywhere) {
  if (name.size() < stem.size() + 2 + UniquePart || name[name.size() - UniquePart - 1] != '-') return 0;
  const std::string_view head = name.substr(0, name.size() - UniquePart - 1);
  const size_t digits = head.find_last_not_of("0123456789") + 1;
  if (digits == head.size() || head.size() - digits > 9) return 0;
  const std::string_view before = head.substr(0, digits);
  if (before.size() < stem.size() || before.substr(before.size() - stem.size()) != stem) return 0;
  if (stemAnywhere ? name[0] != '.' : before.size() != stem.size()) return 0;
  pid_t pid = 0;
  for (char c : head.substr(digits)) pid = pid * 10 + (c - '0');
  return pid;
}

bool ProcessGone(pid_t pid) {
  return pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  std::remove(path);  // unlink for files and links, rmdir for (emptied) directories
  return 0;
}

}  // namespace

std::string RunNamePattern(const std::string& stem) {
  return stem + std::to_string(getpid()) + "-XXXXXX";
}

int RemoveLeftoversOfDeadRuns(const std::string& folder, const std::string& stem, bool stemAnywhere) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return 0;
  const std::string prefix = folder.empty() ? "" : folder.back() == '/' ? folder : folder + "/";
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    const pid_t owner = OwnerOf(entry->d_name, stem, stemAnywhere);
    if (owner == 0) continue;
    struct stat st {};
    // Only what this user made, seen as it is (a link is never followed).
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != geteuid()) continue;
    if (!ProcessGone(owner)) continue;
    const std::string path = prefix + entry->d_name;
    if (S_ISDIR(st.st_mode))
      nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);  // depth first, links not followed
    else
      unlinkat(dirfd(dir), entry->d_name, 0);
    ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace platform
