#pragma once
// Whole-file operations on a disk image, shared by the drive's DOS and the d64 tool: load a
// file's bytes, save a new file or replace one, scratch and rename. Each returns a DOS error
// number and leaves the image consistent when it fails.
#include <string>
#include <string_view>
#include <vector>

#include "emulator/drive/DiskDirectory.h"

namespace emulator {

// The bytes of the first file matching `pattern` (any kind but DEL).
int LoadDiskFile(D64Image& image, std::string_view pattern, std::vector<uint8_t>& data,
                 DirectoryEntry* entry = nullptr);
// Writes a closed file of `kind`. An existing file of that name gives FileExists, unless
// `replace` is set: then the new data takes its place and its old blocks are freed.
int SaveDiskFile(D64Image& image, std::string_view name, FileKind kind, const std::vector<uint8_t>& data,
                 bool replace);
// Scratches every unlocked file matching `pattern`; `count` gets how many.
int ScratchDiskFiles(D64Image& image, std::string_view pattern, int& count);
// Renames `oldName` to `newName`.
int RenameDiskFile(D64Image& image, std::string_view newName, std::string_view oldName);

// Copies `sources` (names or patterns, each the first file it matches) one after another
// into a new file `newName` of the first one's kind. Relative files are not copied.
int CopyDiskFiles(D64Image& image, std::string_view newName, const std::vector<std::string>& sources);

// A name the DOS accepts for a new file: 1-16 bytes, none of the pattern or separator
// characters.
bool ValidNewName(std::string_view name);

}  // namespace emulator
