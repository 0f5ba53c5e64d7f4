#pragma once
// Named shared memory with the lifetime that named file mappings have on other systems: the
// block lives while any process has it open, the last one to close it removes it, and one
// left behind by a process that died counts as new (it is cleared when opened).
//
// The block is a file "<prefix>-<name>" in the user's private runtime directory
// (platform/RuntimeDirectory.h), mode 0600: no other user can create, replace or lock a name
// there, so no one can pre-empt the block or hold its gate. The name is escaped one-to-one
// ("a/b" and "a_b" stay two blocks). An object that is not this user's own regular file is
// refused before any wait.
// Beside the data, the object carries two advisory locks (open-file-description locks, so
// they belong to each open and vanish with the process):
//   byte 0, the gate: held exclusively while one process opens or closes the object;
//   byte 1, the users: every open holds it shared for as long as it stays open.
// Under the gate, a process that can take the users lock exclusively is alone with the
// object: when opening, the object is new (or a leftover) and is cleared; when closing, it
// removes the name. An opener that gets the gate only after the last user removed the name
// sees a link count of 0 and starts over with a fresh object.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class FileMapping {
 public:
  struct OpenResult {
    std::shared_ptr<FileMapping> Mapping;  // null on failure
    bool AlreadyExisted = false;           // another open of the block was alive
    int Error = 0;                         // errno of the failure
  };

  // Opens the block called `name`, creating it with `size` zero bytes when nobody has it
  // open. An existing block keeps its size.
  static OpenResult Open(std::string_view name, uint64_t size);

  // The path of the object that `name` stands for, e.g.
  // "/run/user/1000/c64show/c64show-dllmemfilemap"; empty when there is no private runtime
  // directory. The prefix is "c64show", or $C64SHOW_MAPPING_PREFIX when set, or what
  // SetNamePrefix chose; tests use it to stay apart from a running show and from each other.
  static std::string ObjectName(std::string_view name);
  static void SetNamePrefix(std::string_view prefix);

  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;
  ~FileMapping();  // closes; the last user removes the object

  uint64_t Size() const { return Bytes; }

  // Maps `bytes` bytes from `offset` (a multiple of the page size); null on failure.
  void* MapView(uint64_t offset, uint64_t bytes, bool writable);
  static void UnmapView(void* address, uint64_t bytes);

 private:
  FileMapping(int fd, std::string objectName, uint64_t size);

  int Fd;
  std::string Name;
  uint64_t Bytes;
};

}  // namespace platform
