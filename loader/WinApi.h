#pragma once
// The scalar types and constants in which images and our built-in libraries talk to each
// other, and the calling convention of code inside images (the x64 convention of the
// image's platform, not the host's).
#include <cstdint>

#define WINAPI_CALL __attribute__((ms_abi))

namespace winapi {

using BOOL = int32_t;
using DWORD = uint32_t;
using HANDLE = void*;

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

}  // namespace winapi
