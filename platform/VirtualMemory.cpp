/*
 * Turns byte ranges into page-aligned mmap, mprotect and munmap calls. Reservations start as
 * private anonymous memory with no access; Commit opens and zeroes parts of them, Protect then
 * sets their final access, and Release unmaps the whole. No table of reservations is kept, so
 * callers must remember each address and size.
 */
#include "platform/VirtualMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace platform::VirtualMemory {
namespace {

uintptr_t PageDown(uintptr_t value) {
  // The mask relies on a power-of-two page size: with 4096, 0x1234 becomes 0x1000.
  return value & ~(uintptr_t(PageSize()) - 1);
}
uintptr_t PageUp(uintptr_t value) {
  return PageDown(value + PageSize() - 1);
}

int PosixProtection(uint32_t pageProtection) {
  // Only the low byte selects, so 0x204 (PageNoCache added) acts as 0x04; combined low bits such
  // as 0x06 match no case and give -1.
  switch (pageProtection & 0xFF) {
    case PageReadOnly:
      return PROT_READ;
    case PageReadWrite:
    case PageWriteCopy:
      return PROT_READ | PROT_WRITE;  // our mappings are private anyway
    case PageExecute:
      return PROT_EXEC;
    case PageExecuteRead:
      return PROT_READ | PROT_EXEC;
    case PageExecuteReadWrite:
    case PageExecuteWriteCopy:
      return PROT_READ | PROT_WRITE | PROT_EXEC;
    case PageNoAccess:
      return PROT_NONE;
    default:
      return -1;
  }
}

}  // namespace

size_t PageSize() {
  static const size_t pageSize = size_t(sysconf(_SC_PAGESIZE));
  return pageSize;
}

void* Reserve(size_t size) {
  if (size == 0) return nullptr;
  void* address = mmap(nullptr, PageUp(size), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return address == MAP_FAILED ? nullptr : address;
}

void* ReserveAt(uint64_t address, size_t size) {
  if (size == 0 || address == 0 || address % PageSize() != 0) return nullptr;
  // Keeps the end of the range from wrapping past the top of the address space.
  if (address > UINTPTR_MAX - PageUp(size)) return nullptr;
  void* wanted = reinterpret_cast<void*>(uintptr_t(address));
  void* got = mmap(wanted, PageUp(size), PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  if (got == MAP_FAILED) return nullptr;
  if (got != wanted) {  // a kernel that takes the address only as a hint
    munmap(got, PageUp(size));
    return nullptr;
  }
  return got;
}

bool Commit(void* address, size_t size) {
  if (size == 0) return true;
  uintptr_t begin = uintptr_t(address), end = begin + size;
  uintptr_t first = PageDown(begin), last = PageUp(end);
  // Must come before the clearing, which would fault on no-access pages. Bytes outside the range
  // but on its first or last page become writable too, yet keep their contents.
  if (mprotect(reinterpret_cast<void*>(first), last - first, PROT_READ | PROT_WRITE) != 0) return false;
  // Whole pages inside the range come back as fresh zero pages; the partial ones at its
  // ends are cleared by hand.
  uintptr_t wholeBegin = PageUp(begin), wholeEnd = PageDown(end);
  // With 4096-byte pages, 0x1800 to 0x4100 drops 0x2000 to 0x4000 and clears 0x1800 to 0x2000 and
  // 0x4000 to 0x4100 by hand. A range holding no whole page takes the else branch.
  if (wholeBegin < wholeEnd) {
    if (madvise(reinterpret_cast<void*>(wholeBegin), wholeEnd - wholeBegin, MADV_DONTNEED) != 0)
      std::memset(reinterpret_cast<void*>(wholeBegin), 0, wholeEnd - wholeBegin);
    std::memset(address, 0, wholeBegin - begin);
    std::memset(reinterpret_cast<void*>(wholeEnd), 0, end - wholeEnd);
  } else {
    std::memset(address, 0, size);
  }
  return true;
}

bool Protect(void* address, size_t size, uint32_t pageProtection) {
  int protection = PosixProtection(pageProtection);
  if (protection < 0 || size == 0) return false;
  uintptr_t first = PageDown(uintptr_t(address)), last = PageUp(uintptr_t(address) + size);
  return mprotect(reinterpret_cast<void*>(first), last - first, protection) == 0;
}

void Release(void* address, size_t size) {
  // Pass the size given when reserving, so that it rounds up to the same length.
  if (address != nullptr) munmap(address, PageUp(size));
}

}  // namespace platform::VirtualMemory
