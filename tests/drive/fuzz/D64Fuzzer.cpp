// Fuzzes the disk image reader and the DOS's walks over it. An input of a whole image's size
// is taken as the image; any other input is laid over a freshly formatted disk from the
// directory track on, so that short inputs reach the BAM, the directory and file chains.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "emulator/drive/D64Image.h"
#include "emulator/drive/DiskDirectory.h"
#include "emulator/drive/DiskFiles.h"
#include "emulator/drive/RelativeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using emulator::D64Image;
  D64Image image;
  if (!image.Assign(std::span<const uint8_t>(data, size), nullptr)) {
    emulator::DiskDirectory(image).Format("FUZZ", nullptr);
    std::vector<uint8_t> bytes = image.Bytes();
    const size_t at = static_cast<size_t>(D64Image::SectorIndex(18, 0)) * D64Image::SectorSize;
    for (size_t i = 0; i < size && at + i < bytes.size(); ++i) bytes[at + i] = data[i];
    if (!image.Assign(bytes, nullptr)) return 0;
  }
  emulator::DiskDirectory directory(image);
  std::vector<emulator::DirectoryEntry> entries;
  directory.Entries(entries);
  directory.BlocksFree();
  std::vector<uint8_t> file;
  for (const auto& entry : entries) {
    emulator::ReadFileChain(image, entry.Track, entry.Sector, file);
    // Relative files: a record length and side sectors from the disk; grow, write, save.
    emulator::RelativeFile relative;
    if (entry.Kind() == static_cast<int>(emulator::FileKind::Rel) && relative.Open(image, entry) == 0) {
      relative.Position(relative.Records() + 3, 0);
      relative.Write(0x41);
      relative.EndWrite();
      relative.Save(image);
    }
  }
  emulator::SaveDiskFile(image, "NEW", emulator::FileKind::Prg, std::vector<uint8_t>(600, 0x42), false);
  if (!entries.empty()) {
    emulator::SaveDiskFile(image, entries[0].Name, emulator::FileKind::Seq, {1, 2, 3}, true);
    emulator::RenameDiskFile(image, "RENAMED", entries[0].Name);
  }
  int count = 0;
  emulator::ScratchDiskFiles(image, "N*", count);
  directory.Validate();
  directory.Entries(entries);
  return 0;
}
