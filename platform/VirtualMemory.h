#pragma once
// Address space for images that we map by hand: reserve a range with no access, commit pages
// inside it, change their protection, give the whole range back (mmap, mprotect, munmap).
#include <cstddef>
#include <cstdint>

namespace platform::VirtualMemory {

// Page protections in the form image files state them.
constexpr uint32_t PageNoAccess = 0x01;
constexpr uint32_t PageReadOnly = 0x02;
constexpr uint32_t PageReadWrite = 0x04;
constexpr uint32_t PageWriteCopy = 0x08;
constexpr uint32_t PageExecute = 0x10;
constexpr uint32_t PageExecuteRead = 0x20;
constexpr uint32_t PageExecuteReadWrite = 0x40;
constexpr uint32_t PageExecuteWriteCopy = 0x80;
constexpr uint32_t PageNoCache = 0x200;  // accepted and ignored: no such control here

size_t PageSize();

// A range of `size` bytes (rounded up to pages) at an address of the system's choice, no
// access; null when it cannot be had. Reserving costs no memory until pages are committed.
void* Reserve(size_t size);

// The same range at exactly `address` (page aligned), when nothing is mapped there yet; null
// otherwise. Never replaces an existing mapping.
void* ReserveAt(uint64_t address, size_t size);

// Makes the pages that hold [address, address + size) read-write and fills the range with
// zeros (whole pages are dropped rather than written, so huge ranges cost nothing).
// The caller keeps the range inside a reservation of its own.
bool Commit(void* address, size_t size);

// Gives the pages that hold the range one of the protections above.
bool Protect(void* address, size_t size, uint32_t pageProtection);

// Gives back a whole reservation with everything committed in it.
void Release(void* address, size_t size);

}  // namespace platform::VirtualMemory
