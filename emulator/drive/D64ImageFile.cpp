#include "emulator/drive/D64ImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace emulator {

namespace {

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadD64File(const std::string& path, D64Image& image, D64FileInfo* info, std::string* error) {
  if (info) *info = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not hold us
  if (fd < 0) {
    if (error) *error = SystemError("cannot open", path);
    return false;
  }
  struct stat st {};
  std::vector<uint8_t> bytes;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) {
    if (error) *error = path + ": not a regular file";
  } else if (uint64_t(st.st_size) > D64Image::ImageWithErrorsSize) {
    // Told by its real size, not read: any length is refused at once.
    if (error)
      *error = path + ": not a D64 image: " + std::to_string(st.st_size) + " bytes (a 35-track image has " +
               std::to_string(D64Image::ImageSize) + " or " + std::to_string(D64Image::ImageWithErrorsSize) +
               ")";
    ok = false;
  } else {
    // One byte more than the largest image, so that a longer file is seen as too long.
    bytes.resize(D64Image::ImageWithErrorsSize + 1);
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        if (error) *error = SystemError("cannot read", path);
        ok = false;
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  ::close(fd);
  if (!ok) return false;
  std::string why;
  if (!image.Assign(bytes, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  if (info) {
    info->Exists = true;
    // Read-only when the file has no write bit (which root would ignore) or cannot be written;
    // a folder that takes no new file only means the image is written in place.
    info->ReadOnly = (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
  }
  return true;
}

namespace {

// The file a path names: symbolic links (and links to links) followed to their target,
// which need not exist yet. Empty when the links loop or a link cannot be read.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size() - 1);
    if (n < 0 || static_cast<size_t>(n) >= target.size() - 1) return "";
    std::string next(target.data(), static_cast<size_t>(n));
    path = next[0] == '/' ? next : Folder(path) + "/" + next;
  }
  errno = ELOOP;
  return "";
}

// Overwrites the file itself: its other names (hard links) see the new image too. Not atomic,
// so it is used only where a rename would split or cannot be done.
bool WriteInPlace(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (error) *error = SystemError("cannot open", path);
    return false;
  }
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
            ::fsync(fd) == 0;
  if (!ok && error) *error = SystemError("cannot write", path);
  if (::close(fd) != 0 && ok) {
    ok = false;
    if (error) *error = SystemError("cannot write", path);
  }
  return ok;
}

// Writes a temporary file beside `path` and renames it over `path`, keeping mode and owner.
// Sets `denied` when the folder takes no new file.
bool WriteByRename(const std::string& path, const struct stat* old, const std::vector<uint8_t>& bytes,
                   bool& denied, std::string* error) {
  std::string temp = path + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    denied = errno == EACCES || errno == EPERM || errno == EROFS;
    if (error) *error = SystemError("cannot create a temporary file for", path);
    return false;
  }
  temp = name.data();
  const mode_t mode = old != nullptr ? old->st_mode & 07777 : 0644;
  // Only root may give the file back to its owner; anyone else's rename makes it their own.
  if (old != nullptr && ::geteuid() == 0 && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
  }
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  if (!ok && error) *error = SystemError("cannot write", temp);
  if (::close(fd) != 0 && ok) {
    ok = false;
    if (error) *error = SystemError("cannot write", temp);
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    if (error) *error = SystemError("cannot replace", path);
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

bool WriteD64File(const std::string& path, const D64Image& image, std::string* error) {
  return WriteDiskImageFile(path, image.Bytes(), error);
}

bool WriteDiskImageFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  // The image is the file the path names: a link stays a link and the file behind it is
  // updated, in its own folder.
  const std::string target = FollowLinks(path);
  if (target.empty()) {
    if (error) *error = SystemError("cannot follow the link", path);
    return false;
  }
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    if (error) *error = target + ": not a regular file";
    return false;
  }
  if (exists && (st.st_mode & 0222) == 0) {
    if (error) *error = target + ": the image is read-only";
    return false;
  }
  // A file with other names (hard links) is written in place: a rename would leave them the old image.
  if (exists && st.st_nlink > 1) return WriteInPlace(target, bytes, error);
  bool denied = false;
  if (WriteByRename(target, exists ? &st : nullptr, bytes, denied, error)) return true;
  // A folder that takes no new file may still hold a file we may write.
  if (exists && denied) return WriteInPlace(target, bytes, error);
  return false;
}

}  // namespace emulator
