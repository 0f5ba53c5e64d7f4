/*
 * Serves addresses below $0800 from RAM and passes the rest to the ROM.
 */
#include "emulator/drive/DriveMemory.h"

#include "emulator/drive/DriveRom.h"

namespace emulator {

uint8_t DriveMemory::Read(uint16_t address, const DriveRom& rom) const {
  if (address < RamSize) return Ram[address];
  return rom.Peek(address);
}

}  // namespace emulator
