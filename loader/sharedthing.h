#pragma once
// The show's side of the shared block: before main runs, the library image that the show
// carries (SharedThingImage) is loaded from memory and its reading function bound; after
// main it is unloaded again, which closes the show's view of the block.
#include <cstddef>
#include <cstdint>

#include "loader/DLLLoader.h"
#include "loader/SharedBlock.h"

// A byte-for-byte copy of sharedthing.dll, linked into the program.
extern "C" const uint8_t SharedThingImage[];
extern "C" const size_t SharedThingImageSize;

extern TDLLLoader* SharedMemLoader;
// Null until bound, and null when the library failed to load: check before calling.
extern TGetSharedMem GetSharedMem;
