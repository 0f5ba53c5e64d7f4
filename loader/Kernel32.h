#pragma once
// Our KERNEL32.dll for loaded images: the named file mappings (over platform::FileMapping)
// and the calling thread's last error. Images reach these through their import tables, so
// they use the image's calling convention.
#include <cstddef>
#include <cstdint>

#include "platform/WinTypes.h"

namespace kernel32 {

// The Windows names the functions below speak.
using platform::BOOL;
using platform::DWORD;
using platform::HANDLE;

// INVALID_HANDLE_VALUE as a number: a pointer constant would need run-time initialisation.
constexpr intptr_t INVALID_HANDLE_VALUE = -1;

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;

constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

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
