// Fuzzes the G64 reader and what reads the tracks it gives: the sector decoder over every
// track, the drive's read electronics turning each track once, and the writer (what it
// writes must read back the same).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "emulator/drive/hardware/DiskMechanics.h"
#include "emulator/drive/hardware/G64Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  emulator::GcrDisk disk;
  std::string error;
  if (!emulator::ReadG64(std::span<const uint8_t>(data, size), disk, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  emulator::D64Image image;
  std::vector<emulator::SectorFault> faults;
  disk.ToD64(image, &faults);
  emulator::DiskMechanics mechanics;
  mechanics.Insert(&disk, false);
  mechanics.SetHalfTrack(0);
  for (int half = 0; half < 4; ++half) {
    for (uint32_t cycle = 0; cycle < 20000; ++cycle) mechanics.Rotate();
    mechanics.SetHalfTrack(half * 20);
  }
  const std::vector<uint8_t> written = emulator::WriteG64(disk);
  emulator::GcrDisk again;
  if (!emulator::ReadG64(written, again, &error)) std::abort();
  for (int i = 0; i < emulator::GcrDisk::HalfTracks; ++i)
    if (again.Track(i).Bytes != disk.Track(i).Bytes) std::abort();
  return 0;
}
