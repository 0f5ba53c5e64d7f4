/*
 * Checks and reads go through one descriptor, so the file that was checked is the one read, even
 * if its name is replaced meanwhile. The bytes gather in a local buffer, and the caller's
 * container changes only on success.
 */
#include "platform/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error,
                   size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Fail(error, std::strerror(errno));
  // Closes on every return; the error text is built before this runs, so close cannot disturb
  // errno first.
  struct FdCloser {
    int Fd;
    ~FdCloser() { ::close(Fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Fail(error, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return Fail(error, "is a directory");
  if (!S_ISREG(info.st_mode)) return Fail(error, "is not a regular file");
  // Checked before allocating; a file of exactly `maxBytes` passes.
  if (static_cast<uint64_t>(info.st_size) > maxBytes)
    return Fail(error,
                "is " + std::to_string(info.st_size) + " bytes, more than " + std::to_string(maxBytes));
  std::vector<uint8_t> data(static_cast<size_t>(info.st_size));
  size_t done = 0;
  // A read may return less than asked: 10000 bytes can come as 4096 and then 5904. Anything
  // appended after fstat is left out, and an empty file skips the loop and succeeds.
  while (done < data.size()) {
    const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error, std::strerror(errno));
    if (n == 0) break;  // shrank while we read: take what is there
    done += static_cast<size_t>(n);
  }
  data.resize(done);
  bytes = std::move(data);
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string* error, size_t maxBytes) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, error, maxBytes)) return false;
  text.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace platform
