#pragma once
// Our KERNEL32.dll for loaded images: the named file mappings (over platform::FileMapping)
// and the calling thread's last error. Images reach these through their import tables, so
// they use the image's calling convention.
#include <cstddef>

#include "loader/WinApi.h"

namespace kernel32 {

// The Windows names the functions below speak, by name (no using-directive in a header).
using winapi::BOOL;
using winapi::DWORD;
using winapi::ERROR_ACCESS_DENIED;
using winapi::ERROR_ALREADY_EXISTS;
using winapi::ERROR_INVALID_ADDRESS;
using winapi::ERROR_INVALID_HANDLE;
using winapi::ERROR_INVALID_PARAMETER;
using winapi::ERROR_MAPPED_ALIGNMENT;
using winapi::ERROR_NOT_ENOUGH_MEMORY;
using winapi::ERROR_SUCCESS;
using winapi::FILE_MAP_ALL_ACCESS;
using winapi::FILE_MAP_READ;
using winapi::FILE_MAP_WRITE;
using winapi::HANDLE;
using winapi::INVALID_HANDLE_VALUE;
using winapi::PAGE_READONLY;
using winapi::PAGE_READWRITE;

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
