#include "platform/RuntimeDirectory.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The home directory, when it is ours and no one else may create names in it.
std::string PrivateHome() {
  std::string home = Environment("HOME");
  if (home.empty())
    if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_dir != nullptr)
      home = entry->pw_dir;
  struct stat info {};
  if (home.empty() || stat(home.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
      (info.st_mode & 022) != 0)
    return "";
  return home;
}

// Whether no one but us (and root) can rename or replace entries of the directory that
// holds `path`: owned by us or root, and writable by no one else unless sticky (like /tmp,
// where only an entry's owner may move it).
bool ParentKeepsItsEntries(const std::string& path) {
  std::string parent = path;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  size_t slash = parent.rfind('/');
  parent = slash == std::string::npos ? "." : slash == 0 ? "/" : parent.substr(0, slash);
  struct stat info {};
  if (stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  if (info.st_uid != geteuid() && info.st_uid != 0) return false;
  return (info.st_mode & 022) == 0 || (info.st_mode & S_ISVTX) != 0;
}

}  // namespace

int OpenPrivateDirectory(const std::string& path) {
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();  // "link/" would follow the link
  if (name.empty() || !ParentKeepsItsEntries(name)) return -1;
  if (mkdir(name.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  // Opened without following a link, then checked and mended through the descriptor, so
  // that nothing can be swapped in between.
  int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  bool ours = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
              ((info.st_mode & 077) == 0 || fchmod(fd, 0700) == 0);
  if (ours) return fd;
  close(fd);
  return -1;
}

bool MakePrivateDirectory(const std::string& path) {
  int fd = OpenPrivateDirectory(path);
  if (fd < 0) return false;
  close(fd);
  return true;
}

std::string RuntimeDirectory() {
  if (std::string dir = Environment("C64SHOW_RUNTIME_DIR"); !dir.empty())
    return MakePrivateDirectory(dir) ? dir + "/" : "";
  if (std::string runtime = Environment("XDG_RUNTIME_DIR"); !runtime.empty()) {
    std::string dir = runtime + "/c64show";
    if (MakePrivateDirectory(dir)) return dir + "/";
  }
  std::string dir = "/tmp/c64show-" + std::to_string(geteuid());
  if (MakePrivateDirectory(dir)) return dir + "/";
  if (std::string home = PrivateHome(); !home.empty()) {
    dir = home + "/.c64show-runtime";
    if (MakePrivateDirectory(dir)) return dir + "/";
  }
  return "";
}

namespace {

// Why `path` cannot be our private directory, in a person's words; "" when it can.
std::string WhyNotPrivate(const std::string& path) {
  if (MakePrivateDirectory(path)) return "";
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  struct stat info {};
  if (lstat(name.c_str(), &info) != 0) {
    const int error = errno;
    if (!ParentKeepsItsEntries(name)) return "other users may rename or replace what its parent folder holds";
    return std::string("it cannot be created: ") + std::strerror(error);
  }
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(info.st_mode)) return "it is not a folder";
  if (info.st_uid != geteuid()) return "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
  if (!ParentKeepsItsEntries(name)) return "other users may rename or replace what its parent folder holds";
  return "others may use it and its permissions cannot be taken away";
}

}  // namespace

std::string RuntimeDirectoryProblem() {
  if (!RuntimeDirectory().empty()) return "";
  std::string dir = Environment("C64SHOW_RUNTIME_DIR");
  const bool given = !dir.empty();
  if (!given) dir = "/tmp/c64show-" + std::to_string(geteuid());
  std::string why = WhyNotPrivate(dir);
  if (why.empty()) why = "it cannot be used";
  return "the runtime folder " + dir + (given ? " (C64SHOW_RUNTIME_DIR)" : "") + " was refused: " + why;
}

}  // namespace platform
