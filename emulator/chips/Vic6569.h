#pragma once
// MOS 6569 VIC-II (PAL): 312 lines of 63 cycles. The board clocks it once per system
// cycle; it keeps the raster, the display/idle state machine, sprite DMA and the bus
// request (BA) cycle-exact, and draws each line lazily: pixels are produced up to the
// beam position whenever a register changes and for the rest of the line at its end,
// so mid-line register changes land where the beam was.
//
// The frame is 384 x 272 colour numbers covering raster lines 16..287; the 320 x 200
// display window sits at column 32, row 35 (raster line 51).
#include <array>
#include <cstdint>

namespace emulator {

class Vic6569 {
 public:
  static constexpr int FrameWidth = 384;
  static constexpr int FrameHeight = 272;
  static constexpr int FirstFrameLine = 16;
  static constexpr int LinesPerFrame = 312;
  static constexpr int CyclesPerLine = 63;

  enum IrqBit : uint8_t {
    RasterIrq = 0x01,
    SpriteBackgroundIrq = 0x02,
    SpriteSpriteIrq = 0x04,
    LightPenIrq = 0x08
  };

  Vic6569();
  // Pages: 64 pointers, one per 256 bytes of the 16 KiB the VIC sees (the board
  // rebuilds them when the bank or the character ROM mapping changes; call CatchUp
  // first). ColourRam: 1024 nibbles.
  void SetMemory(const uint8_t* const* pages, const uint8_t* colourRam) {
    Pages = pages;
    ColourRam = colourRam;
  }
  void Reset();

  uint8_t Read(uint8_t reg);
  uint8_t Peek(uint8_t reg) const;
  void Write(uint8_t reg, uint8_t value);

  // One system cycle (its first phase, where the VIC owns the bus).
  void Clock() {
    if (++Cycle > CyclesPerLine) Cycle = 1;
    if (CycleEvents[Cycle]) DoCycleEvents();
    BaLow = (BaTable[Cycle] & (SpriteDma | (BadLine ? 0x100 : 0))) != 0;
  }
  // The light pen input (LP, shared with CIA1's PB4): its falling edge latches the beam's
  // position and raises the light pen interrupt, once per frame.
  void LightPen(bool low);
  // Draw the current line up to the beam, before something that changes the picture.
  void CatchUp();

  bool Ba() const { return !BaLow; }
  bool BaIsLow() const { return BaLow; }
  bool Irq() const { return (IrqFlags & IrqMask & 0x0F) != 0; }
  // The byte the VIC read in the first half of the current cycle, still on the data bus
  // when the CPU reads an address that nothing drives.
  uint8_t BusValue() const;
  int RasterLine() const { return Raster; }
  int RasterCycle() const { return Cycle; }
  bool IsBadLine() const { return BadLine; }

  // True once per frame, when the raster wraps to line 0; cleared by the caller.
  bool FrameReady = false;
  const uint8_t* Frame() const { return FrameBuffer.data(); }

 private:
  static const std::array<uint8_t, 64> CycleEvents;
  static const std::array<uint16_t, 64> BaTable;

  // The frame column at which cycle `cycle` begins (cycle 13 covers the left edge).
  static constexpr int BeamColumn(int cycle) { return 8 * cycle - 100; }
  // Draws up to `delay` pixels after the start of the current cycle.
  void RenderUntilCycle(int delay);
  static int WriteDelay(uint8_t reg);
  void DoCycleEvents();
  void StartLine();
  void UpdateBadLine();
  void CheckRasterIrq();
  void RaiseIrq(uint8_t bits) { IrqFlags |= bits; }
  void FetchCharacters(int from);
  void FetchSprite(int n);
  void RenderTo(int column);
  void RenderSegment(uint8_t* row, int from, int to);
  void DrawGraphics(uint8_t* row, int from, int to);
  void DrawSprites(uint8_t* row, int from, int to);
  uint8_t Fetch(uint16_t address) const { return Pages[(address >> 8) & 0x3F][address & 0xFF]; }
  int Mode() const { return ((Reg[0x11] & 0x60) | (Reg[0x16] & 0x10)) >> 4; }

  const uint8_t* const* Pages = nullptr;
  const uint8_t* ColourRam = nullptr;

  uint8_t Reg[64] = {};
  int Raster = 0;
  int Cycle = 1;
  uint16_t RasterCompare = 0;
  bool RasterMatched = false;  // the compare has fired on this line
  uint8_t IrqFlags = 0, IrqMask = 0;
  bool BaLow = false;

  bool BadLine = false, DenSeen = false, DisplayState = false;
  uint16_t Vc = 0, VcBase = 0;
  uint8_t Rc = 0;
  uint8_t LineChars[40] = {}, LineColours[40] = {};
  int CharBusFrom = 0;  // first cycle whose character read gets the bus on this line

  uint8_t SpriteDma = 0, SpriteShow = 0, ExpandFlipFlop = 0xFF;
  uint8_t SpriteDisplay = 0;  // turned on in cycle 58 while DMA runs, off with it in cycle 16
  uint8_t Crunch = 0;         // Y expansion cleared in cycle 15 with the flip-flop reset
  uint8_t Mc[8] = {}, McBase[8] = {};
  uint32_t SpriteData[8] = {};
  uint8_t SpriteSpriteCollisions = 0, SpriteBackgroundCollisions = 0;

  bool MainBorder = true, VerticalBorder = true;
  bool LightPenLow = false, LightPenLatched = false;
  uint8_t LightPenX = 0, LightPenY = 0;
  int RenderedTo = 0;  // frame column up to which this line is drawn

  // Per-line scratch for drawing (sized with slack for clipped 8-pixel stores).
  uint8_t LineForeground[FrameWidth + 16] = {};
  uint8_t SpriteMask[FrameWidth] = {};
  uint8_t SpriteColour[FrameWidth] = {};
  uint8_t SpriteBehind[FrameWidth] = {};

  std::array<uint8_t, FrameWidth * FrameHeight> FrameBuffer{};
};

}  // namespace emulator
