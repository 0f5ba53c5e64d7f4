/*
 * Keeps two process-wide tables: handle numbers to mappings, and view addresses to a mapping and a
 * length. CreateFileMappingA fills the first; MapViewOfFile looks a handle up there and fills the
 * second; CloseHandle and UnmapViewOfFile take entries out again. Both tables share ownership of a
 * mapping, so it outlives its handle while a view remains. One mutex guards both tables, while the
 * last error belongs to the calling thread and needs no lock.
 */
#include "loader/Kernel32.h"

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

#include "platform/FileMapping.h"

namespace kernel32 {
namespace {

constinit thread_local DWORD lastError = ERROR_SUCCESS;

struct THandle {
  std::shared_ptr<platform::FileMapping> Mapping;
  bool ReadOnly;  // created PAGE_READONLY: its views can only read
};

struct TView {
  std::shared_ptr<platform::FileMapping> Mapping;  // a view keeps its mapping open
  uint64_t Bytes;
};

// Handles and views of the whole process. Never destroyed, so that images can still
// unmap and close while the program's other statics go away.
struct TObjects {
  std::mutex Mutex;
  // Starts above zero because a null handle means failure to the caller.
  uintptr_t NextHandle = 0x1000;
  std::map<uintptr_t, THandle> Mappings;
  std::map<const void*, TView> Views;
};

TObjects& Objects() {
  static TObjects* objects = new TObjects;
  return *objects;
}

// Errors not listed here come out as ERROR_INVALID_PARAMETER.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case ENOSPC:
    case EMFILE:
    case ENFILE:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

// Sets the error and yields the return value in one expression. Callers that return null name
// Result, as nullptr alone would deduce the wrong type.
template <typename Result>
Result Fail(DWORD error, Result result) {
  lastError = error;
  return result;
}

}  // namespace

WINAPI_CALL HANDLE CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD maximumSizeHigh,
                                      DWORD maximumSizeLow, const char* name) {
  if (reinterpret_cast<intptr_t>(file) != INVALID_HANDLE_VALUE)
    return Fail<HANDLE>(ERROR_INVALID_HANDLE, nullptr);
  // Only the low byte is compared, so flags above it are accepted and ignored.
  if ((protect & 0xFF) != PAGE_READWRITE && (protect & 0xFF) != PAGE_READONLY)
    return Fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);
  // The two halves form one 64-bit size: high 1 and low 0x10 give 0x100000010.
  uint64_t size = uint64_t(maximumSizeHigh) << 32 | maximumSizeLow;
  if (name == nullptr || size == 0) return Fail<HANDLE>(ERROR_INVALID_PARAMETER, nullptr);

  // Opened before the lock is taken, so other threads can use the tables meanwhile.
  platform::FileMapping::OpenResult opened = platform::FileMapping::Open(name, size);
  if (!opened.Mapping) return Fail<HANDLE>(ErrorFromErrno(opened.Error), nullptr);
  TObjects& objects = Objects();
  std::lock_guard<std::mutex> guard(objects.Mutex);
  uintptr_t handle = objects.NextHandle;
  objects.NextHandle += 4;
  objects.Mappings.emplace(handle, THandle{std::move(opened.Mapping), (protect & 0xFF) == PAGE_READONLY});
  // Success writes the error too: the handle is valid either way, and only this value tells a new
  // block from an existing one.
  lastError = opened.AlreadyExisted ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
  return reinterpret_cast<HANDLE>(handle);
}

WINAPI_CALL void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                                size_t bytes) {
  TObjects& objects = Objects();
  std::lock_guard<std::mutex> guard(objects.Mutex);
  auto found = objects.Mappings.find(reinterpret_cast<uintptr_t>(mapping));
  if (found == objects.Mappings.end()) return Fail<void*>(ERROR_INVALID_HANDLE, nullptr);
  const std::shared_ptr<platform::FileMapping>& block = found->second.Mapping;
  uint64_t offset = uint64_t(offsetHigh) << 32 | offsetLow;
  // Offsets go in steps of 64 KB: 0x10000 passes, 0x1000 does not.
  if (offset % 0x10000 != 0) return Fail<void*>(ERROR_MAPPED_ALIGNMENT, nullptr);
  // Checked first so that the subtractions below cannot wrap. With a size of 0x20000 and an offset
  // of 0x10000, bytes 0 gives a length of 0x10000, and 0x10001 is refused.
  if (offset > block->Size()) return Fail<void*>(ERROR_ACCESS_DENIED, nullptr);
  uint64_t length = bytes != 0 ? bytes : block->Size() - offset;
  if (length > block->Size() - offset) return Fail<void*>(ERROR_ACCESS_DENIED, nullptr);
  // FILE_MAP_ALL_ACCESS contains this bit, so it asks for a writable view and fails on a read-only
  // handle.
  bool writable = (desiredAccess & FILE_MAP_WRITE) != 0;
  if (writable && found->second.ReadOnly) return Fail<void*>(ERROR_ACCESS_DENIED, nullptr);
  void* view = block->MapView(offset, length, writable);
  if (view == nullptr) return Fail<void*>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  objects.Views.emplace(view, TView{block, length});
  return view;
}

WINAPI_CALL BOOL UnmapViewOfFile(const void* address) {
  std::shared_ptr<platform::FileMapping> block;  // released after the lock
  TObjects& objects = Objects();
  std::lock_guard<std::mutex> guard(objects.Mutex);
  auto found = objects.Views.find(address);
  if (found == objects.Views.end()) return Fail<BOOL>(ERROR_INVALID_ADDRESS, 0);
  // The caller passes only the address, so the length comes from the table. The address must be
  // the exact start that MapViewOfFile returned.
  platform::FileMapping::UnmapView(const_cast<void*>(address), found->second.Bytes);
  block = std::move(found->second.Mapping);
  objects.Views.erase(found);
  return 1;
}

WINAPI_CALL BOOL CloseHandle(HANDLE object) {
  // Declared before the guard and so destroyed after it: if this is the last reference, the
  // mapping is released with the mutex already free. Views of the mapping stay usable.
  std::shared_ptr<platform::FileMapping> block;
  TObjects& objects = Objects();
  std::lock_guard<std::mutex> guard(objects.Mutex);
  auto found = objects.Mappings.find(reinterpret_cast<uintptr_t>(object));
  if (found == objects.Mappings.end()) return Fail<BOOL>(ERROR_INVALID_HANDLE, 0);
  block = std::move(found->second.Mapping);
  objects.Mappings.erase(found);
  return 1;
}

WINAPI_CALL DWORD GetLastError() {
  return lastError;
}

WINAPI_CALL void SetLastError(DWORD error) {
  lastError = error;
}

}  // namespace kernel32
