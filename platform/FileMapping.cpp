#include "platform/FileMapping.h"

#include "platform/RuntimeDirectory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

constexpr off_t GateByte = 0;
constexpr off_t UsersByte = 1;

constinit std::mutex prefixMutex;

// Never destroyed: blocks may still be closed while the program's statics go away.
std::string& Prefix() {
  static std::string* prefix = [] {
    const char* fromEnvironment = std::getenv("C64SHOW_MAPPING_PREFIX");
    std::string value = fromEnvironment != nullptr ? fromEnvironment : "";
    if (value.empty() || value.find('/') != std::string::npos) value = "c64show";
    return new std::string(value);
  }();
  return *prefix;
}

bool Lock(int fd, off_t byte, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  int result;
  do {
    result = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
  } while (result != 0 && errno == EINTR && wait);
  return result == 0;
}

bool SameObject(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the name when it still names our object (and not one made after ours went).
void RemoveName(int fd, const std::string& objectName) {
  struct stat ours {
  }, named{};
  if (fstat(fd, &ours) != 0 || ours.st_nlink == 0) return;
  if (lstat(objectName.c_str(), &named) == 0 && SameObject(ours, named)) unlink(objectName.c_str());
}

// Letters, digits, '.', '_' and '-' stand for themselves, every other byte for %XX: one name,
// one file name, and never a '/'.
std::string EscapedName(std::string_view name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string escaped;
  for (char c : name) {
    unsigned char byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
        byte == '.' || byte == '_' || byte == '-') {
      escaped += c;
    } else {
      escaped += '%';
      escaped += hex[byte >> 4];
      escaped += hex[byte & 15];
    }
  }
  return escaped;
}

}  // namespace

std::string FileMapping::ObjectName(std::string_view name) {
  std::string dir = RuntimeDirectory();
  if (dir.empty()) return "";
  std::lock_guard<std::mutex> guard(prefixMutex);
  return dir + Prefix() + "-" + EscapedName(name);
}

void FileMapping::SetNamePrefix(std::string_view prefix) {
  std::lock_guard<std::mutex> guard(prefixMutex);
  if (!prefix.empty() && prefix.find('/') == std::string_view::npos) Prefix() = prefix;
}

FileMapping::OpenResult FileMapping::Open(std::string_view name, uint64_t size) {
  OpenResult result;
  if (name.empty() || size == 0) {
    result.Error = EINVAL;
    return result;
  }
  std::string objectName = ObjectName(name);
  if (objectName.empty()) {
    result.Error = EACCES;
    return result;
  }
  for (;;) {
    int fd = open(objectName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      result.Error = errno;
      return result;
    }
    auto fail = [&](int error) {
      result.Error = error;
      close(fd);  // drops our locks
      return result;
    };
    // Only our own regular file, checked before waiting at its gate: no one else's object
    // can make us wait.
    struct stat status {};
    if (fstat(fd, &status) != 0) return fail(errno);
    if (!S_ISREG(status.st_mode) || status.st_uid != geteuid()) return fail(EACCES);
    if (!Lock(fd, GateByte, F_WRLCK, true)) return fail(errno);
    if (fstat(fd, &status) != 0) return fail(errno);
    if (status.st_nlink == 0) {  // its last user removed it while we waited at the gate
      close(fd);
      continue;
    }
    if ((status.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0) return fail(errno);

    bool alone = Lock(fd, UsersByte, F_WRLCK, false);
    uint64_t blockSize = uint64_t(status.st_size);
    if (alone) {
      // New, or left over from a run that died: start from zeros either way.
      if (ftruncate(fd, 0) != 0 || ftruncate(fd, off_t(size)) != 0) {
        int error = errno;
        unlink(objectName.c_str());
        return fail(error);
      }
      blockSize = size;
    }
    if (!Lock(fd, UsersByte, F_RDLCK, false)) return fail(errno);
    Lock(fd, GateByte, F_UNLCK, false);
    result.Mapping.reset(new FileMapping(fd, objectName, blockSize));
    result.AlreadyExisted = !alone;
    return result;
  }
}

FileMapping::FileMapping(int fd, std::string objectName, uint64_t size)
    : Fd(fd), Name(std::move(objectName)), Bytes(size) {}

FileMapping::~FileMapping() {
  if (Lock(Fd, GateByte, F_WRLCK, true) && Lock(Fd, UsersByte, F_WRLCK, false)) RemoveName(Fd, Name);
  close(Fd);  // releases the gate and our share of the users lock
}

void* FileMapping::MapView(uint64_t offset, uint64_t bytes, bool writable) {
  if (bytes == 0 || offset % uint64_t(sysconf(_SC_PAGESIZE)) != 0 || offset > Bytes || bytes > Bytes - offset)
    return nullptr;
  void* address =
      mmap(nullptr, bytes, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, Fd, off_t(offset));
  return address == MAP_FAILED ? nullptr : address;
}

void FileMapping::UnmapView(void* address, uint64_t bytes) {
  munmap(address, bytes);
}

}  // namespace platform
