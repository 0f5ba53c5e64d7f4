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
    info->ReadOnly = ::access(path.c_str(), W_OK) != 0 || ::access(Folder(path).c_str(), W_OK) != 0;
  }
  return true;
}

bool WriteD64File(const std::string& path, const D64Image& image, std::string* error) {
  mode_t mode = 0644;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  std::string temp = path + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    if (error) *error = SystemError("cannot create a temporary file for", path);
    return false;
  }
  temp = name.data();
  const std::vector<uint8_t> bytes = image.Bytes();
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

}  // namespace emulator
