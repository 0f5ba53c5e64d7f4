/*
 * Unpacks embedded resources to disk and later removes them, with the caller's list of paths
 * linking the two steps. ExtractResource adds a path only after the file is fully written and
 * closed, and unlinks it when a write or close fails.
 */
#include "director/ShowFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/Resources.h"

namespace director {

void ExtractResource(const std::string& directory, const std::string& fileName,
                     const std::string& resourceName, std::vector<std::string>& writtenFiles) {
  const auto bytes = platform::FindResource(resourceName);
  if (!bytes) throw std::runtime_error("The show carries no resource \"" + resourceName + "\".");
  // Joined as they are, so the directory must end in '/'.
  const std::string path = directory + fileName;
  const mode_t mode = fileName == EmulatorFileName ? 0700 : 0600;
  // O_NOFOLLOW: a link planted under our name is never written through.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) throw std::runtime_error("Cannot create " + path + ": " + std::strerror(errno));
  fchmod(fd, mode);  // a file that existed keeps its old mode otherwise
  const uint8_t* at = bytes->data();
  size_t left = bytes->size();
  while (left > 0) {
    const ssize_t done = write(fd, at, left);
    // An interrupted write is repeated from the same place; a short one continues with what is
    // left.
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      // A write of 0 bytes sets no errno, so EIO is reported instead.
      const int error = done < 0 ? errno : EIO;
      close(fd);
      unlink(path.c_str());
      throw std::runtime_error("Cannot write " + path + ": " + std::strerror(error));
    }
    at += done;
    left -= static_cast<size_t>(done);
  }
  if (close(fd) != 0) {
    // Saved first, since unlink may overwrite errno.
    const int error = errno;
    unlink(path.c_str());
    throw std::runtime_error("Cannot write " + path + ": " + std::strerror(error));
  }
  writtenFiles.push_back(path);
}

void DeleteWrittenFiles(const std::vector<std::string>& writtenFiles) {
  for (const std::string& path : writtenFiles) unlink(path.c_str());
}

}  // namespace director
