// What the VIC reads in the first half of each cycle, and so leaves on the data bus for a
// CPU read that nothing else answers (the open I/O areas, the upper nibble of colour RAM).
// PAL line: sprite pointers and data around cycles 58-10, five refresh reads in 11-15,
// graphics in 16-55, idle reads of $3FFF (or $39FF with extended colour) elsewhere.
#include "emulator/chips/Vic6569.h"
#include "emulator/chips/VicRegisters.h"

namespace emulator {

namespace {
constexpr uint16_t IdleAddress = 0x3FFF;
constexpr int RefreshesPerLine = 5, FirstRefreshCycle = 11, FirstGraphicsCycle = 16, LastGraphicsCycle = 55;
constexpr int FirstSpriteCycle = 58;  // sprite 0's pointer; each sprite takes two cycles

// The sprite whose slot cycle `cycle` belongs to, and whether it is the slot's second cycle.
bool SpriteSlot(int cycle, int& sprite, bool& second) {
  int k = cycle >= FirstSpriteCycle ? cycle - FirstSpriteCycle : cycle + (Vic6569::CyclesPerLine - FirstSpriteCycle);
  if (k >= 16) return false;
  sprite = k / 2;
  second = k & 1;
  return true;
}
}  // namespace

uint8_t Vic6569::BusValue() const {
  const bool ecm = Reg[vic::Control1] & vic::ExtendedColourMode;
  const uint16_t idle = ecm ? IdleAddress & 0x39FF : IdleAddress;
  int sprite;
  bool second;
  if (SpriteSlot(Cycle, sprite, second)) {
    const uint16_t matrix = static_cast<uint16_t>((Reg[vic::MemoryPointers] & vic::VideoMatrixMask) << 6);
    if (!second) return Fetch(matrix | 0x3F8 | sprite);  // the pointer is read every line
    if (!(SpriteDma & (1 << sprite))) return Fetch(IdleAddress);
    // The middle of the three data reads; MC has already stepped past all three.
    const uint16_t block = static_cast<uint16_t>(Fetch(matrix | 0x3F8 | sprite) << 6);
    return Fetch(block | ((Mc[sprite] + 62) & 63));
  }
  if (Cycle >= FirstRefreshCycle && Cycle < FirstRefreshCycle + RefreshesPerLine) {
    // The refresh counter starts at $FF in line 0 and counts down once per refresh.
    const int count = Raster * RefreshesPerLine + (Cycle - FirstRefreshCycle);
    return Fetch(static_cast<uint16_t>(0x3F00 | ((0xFF - count) & 0xFF)));
  }
  if (Cycle < FirstGraphicsCycle || Cycle > LastGraphicsCycle || !DisplayState) return Fetch(idle);
  const int i = Cycle - FirstGraphicsCycle;
  const uint16_t address =
      (Reg[vic::Control1] & vic::BitmapMode)
          ? static_cast<uint16_t>(((Reg[vic::MemoryPointers] & vic::BitmapBaseBit) << 10) | (((Vc + i) & 0x3FF) << 3) | Rc)
          : static_cast<uint16_t>(((Reg[vic::MemoryPointers] & vic::CharacterBaseMask) << 10) | (LineChars[i] << 3) | Rc);
  return Fetch(ecm ? address & 0x39FF : address);
}

}  // namespace emulator
