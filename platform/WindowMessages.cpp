#include "platform/WindowMessages.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

struct WindowRef {
  std::string Path;
};

namespace {

constexpr uint32_t RecordMagic = 0x4d343643;  // "C64M"

struct Record {
  uint32_t Magic;
  UINT Message;
  WPARAM WParam;
  LPARAM LParam;
};

bool ValidClassName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.size() < 64;
}

bool MakeAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A directory of ours: a real directory (not a link), owned by us, reachable by no one else.
bool PrivateDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
  if ((info.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

// True when a process listens on the socket at `path`.
bool Listening(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  sockaddr_un address;
  if (!MakeAddress(path, address)) return false;
  int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  bool live = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return live;
}

int SenderSocket() {
  static int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  return fd;
}

}  // namespace

std::string WindowDirectory() {
  std::string dir;
  if (const char* forced = std::getenv("C64SHOW_WINDOW_DIR"); forced != nullptr && *forced != '\0') {
    dir = forced;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    dir = std::string(runtime) + "/c64show";
  } else {
    dir = "/tmp/c64show-" + std::to_string(geteuid());
  }
  return PrivateDirectory(dir) ? dir + "/" : "";
}

WindowEndpoint::~WindowEndpoint() {
  Close();
}

bool WindowEndpoint::Create(const std::string& className) {
  Close();
  const std::string dir = WindowDirectory();
  if (dir.empty() || !ValidClassName(className)) return false;
  const std::string path = dir + className;
  sockaddr_un address;
  if (!MakeAddress(path, address)) return false;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);  // every record carries its sender
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // A file of that name: either a live window (we lose) or left behind by a dead one.
    if (errno != EADDRINUSE || Listening(path) || unlink(path.c_str()) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return false;
    }
  }
  fd_ = fd;
  path_ = path;
  return true;
}

void WindowEndpoint::Close() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(path_.c_str());
  fd_ = -1;
  path_.clear();
}

std::optional<WindowMessage> WindowEndpoint::Poll() {
  while (fd_ >= 0) {
    Record record{};
    iovec io{&record, sizeof record};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t got = recvmsg(fd_, &message, MSG_DONTWAIT);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    bool sameUser = false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
        ucred credentials;
        std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
        sameUser = credentials.uid == geteuid();
      }
    }
    // Anything from another user, truncated, or not one of our records is dropped.
    if (!sameUser || got != static_cast<ssize_t>(sizeof record) || (message.msg_flags & MSG_TRUNC) != 0 ||
        record.Magic != RecordMagic)
      continue;
    return WindowMessage{record.Message, record.WParam, record.LParam};
  }
  return std::nullopt;
}

HWND FindWindowA(const char* className, const char*) {
  if (className == nullptr || !ValidClassName(className)) return nullptr;
  const std::string dir = WindowDirectory();
  if (dir.empty()) return nullptr;
  const std::string path = dir + className;
  if (!Listening(path)) return nullptr;
  // Handles stay valid for the whole run, like window handles that are merely looked up.
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<WindowRef>> windows;
  std::lock_guard lock(mutex);
  auto& ref = windows[path];
  if (!ref) ref = std::make_unique<WindowRef>(WindowRef{path});
  return ref.get();
}

bool PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window == nullptr) return false;
  sockaddr_un address;
  if (!MakeAddress(window->Path, address)) return false;
  const Record record{RecordMagic, message, wParam, lParam};
  const int fd = SenderSocket();
  return fd >= 0 &&
         sendto(fd, &record, sizeof record, MSG_DONTWAIT | MSG_NOSIGNAL,
                reinterpret_cast<sockaddr*>(&address), sizeof address) == static_cast<ssize_t>(sizeof record);
}

}  // namespace platform
