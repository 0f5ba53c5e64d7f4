#pragma once
// The shared block that the emulator writes and the show reads, through sharedthing.dll's
// two copy functions; its layout is in sharedthing/SharedBlockLayout.h.
#include <cstdint>

#include "platform/WinTypes.h"
#include "sharedthing/SharedBlockLayout.h"

// sharedthing.dll's exports. Neither checks its arguments: Offset + Count stays within
// SharedBlockSize.
using TGetSharedMem = void(WINAPI_CALL*)(void* Destination, uint32_t Count, uint32_t Offset);
using TSetSharedMem = void(WINAPI_CALL*)(const void* Source, uint32_t Count, uint32_t Offset);
