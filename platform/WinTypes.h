#pragma once
// The Windows-style scalar types, message numbers and calling convention our peers speak,
// defined once: the emulator takes posted messages in this form, the keystroke script stores
// them, and code inside DLL images calls and is called with the x64 convention of the image's
// platform (not the host's).
#include <cstdint>

#define WINAPI_CALL __attribute__((ms_abi))

namespace platform {

using BOOL = int32_t;
using UINT = uint32_t;
using DWORD = uint32_t;
using HANDLE = void*;
using WPARAM = uint64_t;
using LPARAM = int64_t;

constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_CLOSE = 0x0010;

}  // namespace platform
