#pragma once
// LOAD"$": the directory as a BASIC program for $0401. The header line shows disk name and id
// in reverse, one line per file gives its blocks (the line number), quoted name and type, and
// the last line the blocks free.
#include <cstdint>
#include <string_view>
#include <vector>

#include "emulator/drive/D64Image.h"

namespace emulator {

// `pattern` filters the files ("$0:A*" passes "A*"); empty lists all. Returns a DOS error
// for a directory that cannot be read, and then no program.
int DirectoryListing(D64Image& image, std::string_view pattern, std::vector<uint8_t>& program);

}  // namespace emulator
