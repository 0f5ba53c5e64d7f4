#pragma once
// Our KERNEL32.dll for loaded images: the named file mappings (over platform::FileMapping)
// and the calling thread's last error. Images reach these through their import tables, so
// they use the image's calling convention.
#include <cstddef>

#include "loader/WinApi.h"

namespace kernel32 {

using namespace winapi;

// Only mappings backed by no file (file = INVALID_HANDLE_VALUE) with a name. Sets the last
// error to ERROR_ALREADY_EXISTS when the block was already open somewhere, else to 0.
WINAPI_CALL HANDLE CreateFileMappingA(HANDLE file, void* attributes, DWORD protect, DWORD maximumSizeHigh,
                                      DWORD maximumSizeLow, const char* name);
// bytes 0 maps from the offset to the end of the mapping.
WINAPI_CALL void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow,
                                size_t bytes);
WINAPI_CALL BOOL UnmapViewOfFile(const void* address);
WINAPI_CALL BOOL CloseHandle(HANDLE object);
WINAPI_CALL DWORD GetLastError();
WINAPI_CALL void SetLastError(DWORD error);

}  // namespace kernel32
