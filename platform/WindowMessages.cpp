#include "platform/WindowMessages.h"

#include "platform/RuntimeDirectory.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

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

// Posts that find the receiver's socket full (the kernel queues only a handful of datagrams)
// wait here, in order, for a thread that hands them on as the receiver makes room. A post
// therefore never waits; a window that is gone still refuses at once.
class Outbox {
 public:
  static constexpr size_t Limit = 10000;

  static Outbox& Instance() {
    static Outbox* outbox = [] {
      auto* created = new Outbox;  // never destroyed: posts may still be handed on at exit
      std::atexit([] { Instance().WaitUntilEmpty(std::chrono::seconds(2)); });
      return created;
    }();
    return *outbox;
  }

  bool Post(const std::string& path, const sockaddr_un& address, const Record& record) {
    std::unique_lock lock(Mutex);
    if (Unsent.empty()) {
      if (SendTo(Immediate, address, record)) return true;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;  // nobody listens
    } else if (!Listening(path)) {
      return false;
    }
    if (Unsent.size() >= Limit) return false;
    Unsent.push_back({address, record});
    if (!Started) {
      try {
        std::thread(&Outbox::HandOn, this).detach();
      } catch (const std::system_error&) {
        Unsent.pop_back();
        return false;
      }
      Started = true;
    }
    Wake.notify_one();
    return true;
  }

 private:
  struct Pending {
    sockaddr_un Address;
    Record Data;
  };

  Outbox() {
    Immediate = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    Waiting = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    timeval limit{0, 20000};  // a receiver that stays full is tried again every 20 ms
    if (Waiting >= 0) setsockopt(Waiting, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  }

  static bool SendTo(int fd, const sockaddr_un& address, const Record& record) {
    ssize_t sent;
    do {
      sent = sendto(fd, &record, sizeof record, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                    sizeof address);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(sizeof record);
  }

  void HandOn() {
    for (;;) {
      Pending next;
      {
        std::unique_lock lock(Mutex);
        Wake.wait(lock, [&] { return !Unsent.empty(); });
        next = Unsent.front();
      }
      bool done = SendTo(Waiting, next.Address, next.Data) || (errno != EAGAIN && errno != EWOULDBLOCK);
      if (!done) continue;  // the receiver is still full: try again
      std::lock_guard lock(Mutex);
      Unsent.pop_front();  // handed on, or the window went away meanwhile
      if (Unsent.empty()) Emptied.notify_all();
    }
  }

  void WaitUntilEmpty(std::chrono::milliseconds limit) {
    std::unique_lock lock(Mutex);
    Emptied.wait_for(lock, limit, [&] { return Unsent.empty(); });
  }

  std::mutex Mutex;
  std::condition_variable Wake, Emptied;
  std::deque<Pending> Unsent;
  bool Started = false;
  int Immediate = -1, Waiting = -1;
};

}  // namespace

std::string WindowDirectory() {
  return RuntimeDirectory();
}

// Reads the socket from its own thread and from Poll, always under the mutex, so the queue
// keeps the order in which records arrived.
struct WindowEndpoint::Receiver {
  int Socket = -1;
  int Ready = -1;      // eventfd: readable while Queue holds records
  int Stop = -1;       // eventfd: ends the thread
  int Directory = -1;  // the private directory as checked, held open
  std::string Name;    // the socket's name in it, once bound
  dev_t Device = 0;    // and the file it names, so that only that file is removed
  ino_t Inode = 0;
  std::mutex Mutex;
  std::deque<WindowMessage> Queue;
  std::thread Drainer;

  ~Receiver() {
    if (Drainer.joinable()) {
      uint64_t one = 1;
      if (write(Stop, &one, sizeof one) < 0) {}
      Drainer.join();
    }
    for (int fd : {Socket, Ready, Stop})
      if (fd >= 0) close(fd);
    // Through the directory we checked, never its path (which may since name a link), and
    // only the socket we bound (not one that replaced it).
    struct stat info {};
    if (!Name.empty() && fstatat(Directory, Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        info.st_dev == Device && info.st_ino == Inode)
      unlinkat(Directory, Name.c_str(), 0);
    if (Directory >= 0) close(Directory);
  }

  // Binds the socket to Name in Directory: through the descriptor when /proc shows it, so
  // that a directory swapped after the check is not where the socket lands.
  bool Bind(const std::string& path) {
    sockaddr_un address;
    std::string viaDescriptor = "/proc/self/fd/" + std::to_string(Directory) + "/" + Name;
    struct stat info {};
    bool proc = fstatat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(Directory)).c_str(), &info, 0) == 0;
    if (!MakeAddress(proc ? viaDescriptor : path, address)) return false;
    if (bind(Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      // A file of that name: either a live window (we lose) or left behind by a dead one.
      if (errno != EADDRINUSE || Listening(path)) return false;
      if (fstatat(Directory, Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(info.st_mode) ||
          unlinkat(Directory, Name.c_str(), 0) != 0 ||
          bind(Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return false;
    }
    if (fstatat(Directory, Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(info.st_mode)) {
      Name.clear();  // landed somewhere else: nothing of ours to remove here
      return false;
    }
    Device = info.st_dev;
    Inode = info.st_ino;
    return true;
  }

  // Records moved from the socket under the lock at a time: a burst never holds the lock (and
  // so a Poll, inside a 20 ms frame) for long.
  static constexpr size_t DrainSlice = 64;

  // Moves up to DrainSlice waiting records into the queue while it has room; true when the
  // socket may hold more. Caller holds Mutex.
  bool DrainLocked() {
    bool more = false;
    for (size_t moved = 0; Queue.size() < QueueLimit; moved++) {
      if (moved == DrainSlice) {
        more = true;
        break;
      }
      std::optional<WindowMessage> record = ReceiveOne();
      if (!record) break;
      Queue.push_back(*record);
    }
    uint64_t count;
    if (Queue.empty()) {
      if (read(Ready, &count, sizeof count) < 0) {  // clears readiness; EAGAIN when already clear
      }
    } else {
      count = 1;
      if (write(Ready, &count, sizeof count) < 0) {}
    }
    return more;
  }

  // One record from the socket; anything from another user, truncated, or not one of our
  // records is dropped.
  std::optional<WindowMessage> ReceiveOne() {
    for (;;) {
      Record record{};
      iovec io{&record, sizeof record};
      alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
      msghdr message{};
      message.msg_iov = &io;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      ssize_t got = recvmsg(Socket, &message, MSG_DONTWAIT);
      if (got < 0) {
        if (errno == EINTR) continue;
        return std::nullopt;
      }
      bool sameUser = false;
      int sender = 0;
      for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
          ucred credentials;
          std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
          sameUser = credentials.uid == geteuid();
          sender = credentials.pid;
        }
      }
      if (!sameUser || got != static_cast<ssize_t>(sizeof record) || (message.msg_flags & MSG_TRUNC) != 0 ||
          record.Magic != RecordMagic)
        continue;
      return WindowMessage{record.Message, record.WParam, record.LParam, sender};
    }
  }

  void Drain() {
    pollfd fds[2] = {{Socket, POLLIN, 0}, {Stop, POLLIN, 0}};
    for (;;) {
      bool full = false, more = true;
      while (more) {  // slice by slice, letting Poll in between
        std::lock_guard lock(Mutex);
        more = DrainLocked();
        full = Queue.size() >= QueueLimit;
      }
      // A full queue leaves records in the socket until the owner polls; check back soon.
      int ready = poll(full ? fds + 1 : fds, full ? 1 : 2, full ? 5 : -1);
      if (ready < 0 && errno != EINTR) return;
      if (fds[1].revents != 0) return;
    }
  }
};

WindowEndpoint::WindowEndpoint() = default;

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
  auto receiver = std::make_unique<Receiver>();
  receiver->Directory = OpenPrivateDirectory(dir);
  receiver->Socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  receiver->Ready = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  receiver->Stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (receiver->Directory < 0 || receiver->Socket < 0 || receiver->Ready < 0 || receiver->Stop < 0)
    return false;
  int on = 1;
  setsockopt(receiver->Socket, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);  // every record carries its sender
  receiver->Name = className;
  if (!receiver->Bind(path)) {
    receiver->Name.clear();  // a live window's name, or not ours: left as it is
    return false;
  }
  try {
    receiver->Drainer = std::thread(&Receiver::Drain, receiver.get());
  } catch (const std::system_error&) {
    return false;
  }
  Incoming = std::move(receiver);
  return true;
}

void WindowEndpoint::Close() {
  Incoming.reset();
}

int WindowEndpoint::Fd() const {
  return Incoming ? Incoming->Ready : -1;
}

std::optional<WindowMessage> WindowEndpoint::Poll() {
  if (!Incoming) return std::nullopt;
  std::lock_guard lock(Incoming->Mutex);
  Incoming->DrainLocked();
  if (Incoming->Queue.empty()) return std::nullopt;
  WindowMessage message = Incoming->Queue.front();
  Incoming->Queue.pop_front();
  if (Incoming->Queue.empty()) Incoming->DrainLocked();  // clears readiness
  return message;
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
  return Outbox::Instance().Post(window->Path, address, Record{RecordMagic, message, wParam, lParam});
}

}  // namespace platform
