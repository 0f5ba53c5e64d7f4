/*
 * Runs a PAL VIC-II line as events at fixed cycles and turns register state into pixels. Clock
 * enters DoCycleEvents on the cycles marked in the event table; it moves the counters, switches
 * sprite DMA and fetches characters and sprite data into line buffers. Register writes first draw
 * up to the beam through RenderUntilCycle and RenderTo and only then change state, so a drawn
 * segment sees one constant set of registers. RenderSegment layers graphics, sprites and border,
 * and collisions fall out of the sprite pass. SetMemory has to supply the pointers before anything
 * is fetched or drawn.
 */
#include "emulator/chips/Vic6569.h"

#include <algorithm>
#include <cstring>

#include "emulator/chips/VicRegisters.h"

namespace emulator {

namespace {
// Lines $30-$F7 may be bad lines; display enabled in line $30 turns them on for the frame.
constexpr int FirstDisplayLine = 0x30, LastDisplayLine = 0xF7;
constexpr int FirstCharacterCycle = 15;  // the c-access of character i is in cycle 15 + i

// Cycle in which sprite n reads its pointer and data (PAL).
constexpr int SpriteFetchCycle(int n) {
  // Sprites 0-2 fetch at the end of a line, in cycles 58, 60 and 62; sprites 3-7 follow in cycles
  // 1, 3, 5, 7 and 9 of the next line.
  return n < 3 ? 58 + 2 * n : 2 * n - 5;
}

// Clock calls DoCycleEvents only for cycles marked here, so a case added to that switch does
// nothing until its cycle is listed too.
constexpr std::array<uint8_t, 64> MakeCycleEvents() {
  std::array<uint8_t, 64> t{};
  for (int c : {1, 2, 3, 5, 7, 9, 14, 15, 16, 55, 56, 58, 60, 62, 63}) t[c] = 1;
  return t;
}

// Bits 0-7: cycles in which BA is low for sprite n's DMA (three cycles of warning
// before its two fetch cycles); bit 8: the bad line window.
constexpr std::array<uint16_t, 64> MakeBaTable() {
  std::array<uint16_t, 64> t{};
  for (int c = 12; c <= 54; ++c) t[c] |= 0x100;
  for (int n = 0; n < 8; ++n) {
    for (int k = -3; k <= 1; ++k) {
      int c = SpriteFetchCycle(n) + k;
      // The window can straddle the line end: sprite 3 fetches in cycle 1, so its k = -3 gives -2,
      // which becomes cycle 61.
      if (c < 1) c += 63;
      if (c > 63) c -= 63;
      t[c] |= static_cast<uint16_t>(1 << n);
    }
  }
  return t;
}

// Copies one colour number into all eight bytes, so a mask can select it for eight pixels at once.
uint64_t Splat(uint8_t colour) {
  return colour * 0x0101010101010101ull;
}

// For a graphics byte: one mask byte per pixel (leftmost pixel = lowest byte), and
// for multicolour the mask of the pixel pairs holding each of the four values.
struct PixelTables {
  uint64_t Hires[256];
  uint64_t Pairs[256][4];
  PixelTables() {
    for (int g = 0; g < 256; ++g) {
      uint64_t m = 0;
      for (int k = 0; k < 8; ++k) {
        if (g & (0x80 >> k)) m |= 0xFFull << (8 * k);
      }
      Hires[g] = m;
      for (int v = 0; v < 4; ++v) {
        uint64_t p = 0;
        for (int k = 0; k < 4; ++k) {
          // For g = $1B the pairs hold 0, 1, 2, 3 from left to right, so value 0 gets the mask
          // $FFFF in the two lowest bytes and value 3 the two highest.
          if (((g >> (6 - 2 * k)) & 3) == v) p |= 0xFFFFull << (16 * k);
        }
        Pairs[g][v] = p;
      }
    }
  }
};
const PixelTables Tables;

uint64_t Blend(uint64_t mask, uint8_t on, uint8_t off) {
  return (mask & Splat(on)) | (~mask & Splat(off));
}

}  // namespace

const std::array<uint8_t, 64> Vic6569::CycleEvents = MakeCycleEvents();
const std::array<uint16_t, 64> Vic6569::BaTable = MakeBaTable();

Vic6569::Vic6569() {
  Reset();
}

void Vic6569::Reset() {
  std::memset(Reg, 0, sizeof Reg);
  Raster = 0;
  Cycle = 1;
  RasterCompare = 0;
  RasterMatched = false;
  IrqFlags = IrqMask = 0;
  BaLow = false;
  BadLine = DenSeen = DisplayState = false;
  CharBusFrom = 0;
  Vc = VcBase = 0;
  Rc = 0;
  SpriteDma = SpriteShow = SpriteDisplay = Crunch = 0;
  ExpandFlipFlop = 0xFF;
  std::memset(Mc, 0, sizeof Mc);
  std::memset(McBase, 0, sizeof McBase);
  SpriteSpriteCollisions = SpriteBackgroundCollisions = 0;
  MainBorder = VerticalBorder = true;
  LightPenLow = LightPenLatched = false;
  LightPenX = LightPenY = 0;
  RenderedTo = 0;
  FrameReady = false;
  FrameBuffer.fill(0);
}

void Vic6569::DoCycleEvents() {
  switch (Cycle) {
    case 1:
      StartLine();
      FetchSprite(3);
      break;
    case 2:
      if (Raster == 0) CheckRasterIrq();
      break;
    case 3:
      FetchSprite(4);
      break;
    case 5:
      FetchSprite(5);
      break;
    case 7:
      FetchSprite(6);
      break;
    case 9:
      FetchSprite(7);
      break;
    case 14:
      // Every line restarts from VcBase, so the eight lines of a text row read the same 40 cells.
      // A bad line also restarts the row counter.
      Vc = VcBase;
      if (BadLine) Rc = 0;
      break;
    case 15:
      for (int n = 0; n < 8; ++n) {
        // First part of stepping a sprite by one row: 2 here and 1 in cycle 16 make the three
        // bytes of a row. With the flip-flop clear the base stays put and the same row is fetched
        // again, which doubles the height.
        if ((SpriteDma & ExpandFlipFlop) & (1 << n)) McBase[n] = (McBase[n] + 2) & 63;
      }
      if (BadLine) FetchCharacters(0);
      break;
    case 16:
      for (int n = 0; n < 8; ++n) {
        uint8_t bit = static_cast<uint8_t>(1 << n);
        if (!(SpriteDma & bit)) continue;
        // Tested before the flip-flop, which the write has already set. With MCBASE 0 and MC 3 the
        // formula gives 1 instead of 3; the base then steps 1, 4, ... 61, 0 and misses 63 on that
        // pass, so the sprite runs on.
        if (Crunch & bit) {
          // The flip-flop was set by a $D017 write between the two checks: the counter's
          // half-done increment mixes MC and MCBASE.
          McBase[n] = static_cast<uint8_t>((0x2A & (McBase[n] & Mc[n])) | (0x15 & (McBase[n] | Mc[n])));
        } else if (ExpandFlipFlop & bit) {
          McBase[n] = (McBase[n] + 1) & 63;
        }
        Crunch &= ~bit;
        // 63 is 21 rows of three bytes: the sprite is finished.
        if (McBase[n] == 63) {
          SpriteDma &= ~bit;
          SpriteDisplay &= ~bit;
        }
      }
      break;
    case 55:
      // Toggles before the start check below, so an expanded sprite that starts in this cycle
      // still ends up with its flip-flop clear.
      ExpandFlipFlop ^= Reg[vic::SpriteYExpand];
      [[fallthrough]];
    case 56:
      for (int n = 0; n < 8; ++n) {
        uint8_t bit = static_cast<uint8_t>(1 << n);
        // Runs in both cycles 55 and 56; a sprite started in the first is skipped in the second
        // because its DMA bit is set.
        if ((Reg[vic::SpriteEnable] & bit) && !(SpriteDma & bit) &&
            Reg[vic::SpriteX0 + 2 * n + 1] == (Raster & 0xFF)) {
          SpriteDma |= bit;
          McBase[n] = 0;
          // Starting clear makes the first row of an expanded sprite appear twice, like the rows
          // after it.
          if (Reg[vic::SpriteYExpand] & bit) ExpandFlipFlop &= ~bit;
        }
      }
      break;
    case 58:
      // The rest of the line must be drawn before Vc, Rc and the sprite data move on, because
      // drawing reads them.
      RenderTo(FrameWidth);
      // Reaches VcBase only on the last line of a row: a row that began at 0 has Vc = 40 here, and
      // with Rc = 7 the next one begins at 40. In the idle state Vc is unchanged, so VcBase keeps
      // its value.
      if (DisplayState) Vc = (Vc + 40) & 0x3FF;
      if (Rc == 7) {
        VcBase = Vc;
        if (!BadLine) DisplayState = false;
      }
      if (DisplayState) Rc = (Rc + 1) & 7;
      // Must come before the fetch of sprite 0, which reads from Mc and advances it.
      std::memcpy(Mc, McBase, sizeof Mc);
      for (int n = 0; n < 8; ++n) {
        uint8_t bit = static_cast<uint8_t>(1 << n);
        if (SpriteDma & bit) SpriteDisplay |= bit;
      }
      FetchSprite(0);
      break;
    case 60:
      FetchSprite(1);
      break;
    case 62:
      FetchSprite(2);
      break;
    case 63: {
      bool rsel = Reg[vic::Control1] & vic::RowSelect25;
      // These comparisons cover the end of the line; RenderSegment makes the same ones at the left
      // border edge.
      if (Raster == (rsel ? 251 : 247)) VerticalBorder = true;
      if (Raster == (rsel ? 51 : 55) && (Reg[vic::Control1] & vic::DisplayEnable)) VerticalBorder = false;
      break;
    }
    default:
      break;
  }
}

// Raster has to advance first, since the bad line and interrupt checks compare against it.
// UpdateBadLine sees Cycle = 1 here and so does not treat a regular bad line as one begun by a
// write.
void Vic6569::StartLine() {
  if (++Raster == LinesPerFrame) {
    Raster = 0;
    FrameReady = true;
    VcBase = 0;
    DenSeen = false;
    LightPenLatched = false;
  }
  // Forgetting the last match lets the compare fire afresh on the new line.
  RasterMatched = false;
  CharBusFrom = 0;
  if (Raster == FirstDisplayLine && (Reg[vic::Control1] & vic::DisplayEnable)) DenSeen = true;
  UpdateBadLine();
  if (Raster != 0) CheckRasterIrq();
  RenderedTo = 0;
}

void Vic6569::UpdateBadLine() {
  // With a vertical scroll of 3 the first bad line is $33, then every eighth line after it.
  bool bad = DenSeen && Raster >= FirstDisplayLine && Raster <= LastDisplayLine &&
             (Raster & 7) == (Reg[vic::Control1] & vic::YScrollMask);
  // A write in cycle 20 sets CharBusFrom to 24 and refetches from character 6: characters 6-8, due
  // in cycles 21-23, get $FF and character 9 is the first read from memory. Before cycle 15 only
  // CharBusFrom is set, and the regular fetch in cycle 15 applies it.
  if (bad && !BadLine && Cycle > 1) {
    // Begun by a write in this cycle: BA falls in the next one, and the CPU keeps the bus for
    // three more, in which the character reads see $FF (the FLI bug). The reads of this line
    // already made keep what they fetched.
    CharBusFrom = Cycle + 4;
    if (Cycle >= 15 && Cycle <= 54) FetchCharacters(Cycle - 14);
  }
  BadLine = bad;
  // Only ever turned on here; cycle 58 turns it off after the last row line, so losing the bad
  // line condition midway keeps the display running.
  if (bad) DisplayState = true;
}

// Raises the interrupt only when the match begins. Rewriting the same compare value on the
// matching line does not raise it again; moving it away and back does.
void Vic6569::CheckRasterIrq() {
  bool match = Raster == RasterCompare;
  if (match && !RasterMatched) RaiseIrq(RasterIrq);
  RasterMatched = match;
}

// Reads all the remaining characters of the line in one go, using the matrix address and Vc of
// this moment. CharBusFrom stands in for the cycle-by-cycle bus state; colours are read normally
// even where the character is $FF.
void Vic6569::FetchCharacters(int from) {
  uint16_t matrix = static_cast<uint16_t>((Reg[vic::MemoryPointers] & vic::VideoMatrixMask) << 6);
  for (int i = from; i < 40; ++i) {
    uint16_t offset = (Vc + i) & 0x3FF;
    LineChars[i] = FirstCharacterCycle + i < CharBusFrom ? 0xFF : Fetch(matrix | offset);
    LineColours[i] = ColourRam[offset] & 0x0F;
  }
}

void Vic6569::FetchSprite(int n) {
  uint8_t bit = static_cast<uint8_t>(1 << n);
  if (!(SpriteDma & bit)) {
    SpriteShow &= ~bit;
    return;
  }
  // Fetched but not shown: the display waits for a line whose Y matches in cycle 58.
  if (SpriteDisplay & bit) {
    SpriteShow |= bit;
  } else {
    SpriteShow &= ~bit;
  }
  uint16_t matrix = static_cast<uint16_t>((Reg[vic::MemoryPointers] & vic::VideoMatrixMask) << 6);
  // The pointers are the last eight bytes of the 1 KiB matrix, and each selects a 64-byte block:
  // pointer $0D gives $0340.
  uint16_t block = static_cast<uint16_t>(Fetch(matrix | 0x3F8 | n) << 6);
  uint8_t mc = Mc[n];
  SpriteData[n] =
      (Fetch(block | mc) << 16) | (Fetch(block | ((mc + 1) & 63)) << 8) | Fetch(block | ((mc + 2) & 63));
  // BusValue depends on this step of three: it adds 62, modulo 64, to get back to the middle byte.
  Mc[n] = (mc + 3) & 63;
}

// Acts on the falling edge only. The level is recorded even while latched, so a line held low into
// the next frame does not trigger again.
void Vic6569::LightPen(bool low) {
  if (low && !LightPenLow && !LightPenLatched) {
    // The X coordinate (in sprite units) where the beam is in the second half of this cycle;
    // the register holds it halved.
    int x = BeamColumn(Cycle) + 4 - 8;
    // Sprite coordinates run over the whole 504-pixel line, so columns left of zero wrap: cycle 1
    // gives -96, then 408, and 204 is stored.
    if (x < 0) x += CyclesPerLine * 8;
    LightPenX = static_cast<uint8_t>(x >> 1);
    LightPenY = static_cast<uint8_t>(Raster);
    LightPenLatched = true;
    RaiseIrq(LightPenIrq);
  }
  LightPenLow = low;
}

void Vic6569::CatchUp() {
  RenderUntilCycle(4);
}

int Vic6569::WriteDelay(uint8_t reg) {
  // A colour takes over one pixel into the second half of the write cycle.
  return reg >= vic::BorderColour ? 5 : 4;
}

// In cycle 20 the beam column is 60, so a delay of 4 draws columns up to 63. From cycle 58 on the
// line is already complete, and before column 0 there is nothing to draw.
void Vic6569::RenderUntilCycle(int delay) {
  if (Cycle >= 58) return;
  int target = BeamColumn(Cycle) + delay;
  if (target <= 0) return;
  RenderTo(std::min(target, FrameWidth));
}

// Drawing only moves forward within a line. Lines outside the frame pass a null row but still go
// through RenderSegment, because the border flip-flops must keep running.
void Vic6569::RenderTo(int column) {
  if (column <= RenderedTo) return;
  int row = Raster - FirstFrameLine;
  uint8_t* out = (row >= 0 && row < FrameHeight) ? FrameBuffer.data() + row * FrameWidth : nullptr;
  RenderSegment(out, RenderedTo, column);
  RenderedTo = column;
}

void Vic6569::RenderSegment(uint8_t* row, int from, int to) {
  bool rsel = Reg[vic::Control1] & vic::RowSelect25, csel = Reg[vic::Control2] & vic::ColumnSelect40;
  int top = rsel ? 51 : 55, bottom = rsel ? 251 : 247;
  int left = csel ? 32 : 39, right = csel ? 352 : 343;

  // Walk the border flip-flops through the segment, noting where the border covers.
  int spanFrom[3], spanTo[3], spans = 0;
  // Each pass runs to the next border edge or the segment end, so there are at most three pieces.
  // With 40 columns and an open vertical border, a whole line splits at 32 and 352 and leaves
  // border spans 0-31 and 352-383.
  for (int pos = from; pos < to;) {
    if (pos == left) {
      if (Raster == bottom) VerticalBorder = true;
      if (Raster == top && (Reg[vic::Control1] & vic::DisplayEnable)) VerticalBorder = false;
      // While the vertical border is set the main border stays closed, which covers the full width
      // above and below the window.
      if (!VerticalBorder) MainBorder = false;
    }
    if (pos == right) MainBorder = true;
    int next = to;
    if (left > pos && left < next) next = left;
    if (right > pos && right < next) next = right;
    if (MainBorder) {
      if (spans > 0 && spanTo[spans - 1] == pos) {
        spanTo[spans - 1] = next;
      } else {
        spanFrom[spans] = pos;
        spanTo[spans] = next;
        ++spans;
      }
    }
    pos = next;
  }
  if (!row) return;

  bool allBorder = spans == 1 && spanFrom[0] == from && spanTo[0] == to;
  // No graphics are visible here, but the foreground flags still need clearing, since DrawSprites
  // reads them for priority and collisions.
  if (allBorder || VerticalBorder) {
    std::memset(LineForeground + from, 0, to - from);
    if (!allBorder) std::memset(row + from, Reg[vic::BackgroundColour0] & vic::ColourMask, to - from);
  } else {
    DrawGraphics(row, from, to);
  }
  // Sprites are drawn even where the border will cover them, so that their collisions are found;
  // the border is then painted over them.
  if (SpriteShow) DrawSprites(row, from, to);
  for (int s = 0; s < spans; ++s)
    std::memset(row + spanFrom[s], Reg[vic::BorderColour] & vic::ColourMask, spanTo[s] - spanFrom[s]);
}

void Vic6569::DrawGraphics(uint8_t* row, int from, int to) {
  bool ecm = Reg[vic::Control1] & vic::ExtendedColourMode, bmm = Reg[vic::Control1] & vic::BitmapMode,
       mcm = Reg[vic::Control2] & vic::MulticolourMode;
  int mode = Mode();
  uint8_t bg[4] = {static_cast<uint8_t>(Reg[vic::BackgroundColour0] & vic::ColourMask),
                   static_cast<uint8_t>(Reg[vic::BackgroundColour0 + 1] & vic::ColourMask),
                   static_cast<uint8_t>(Reg[vic::BackgroundColour0 + 2] & vic::ColourMask),
                   static_cast<uint8_t>(Reg[vic::BackgroundColour0 + 3] & vic::ColourMask)};

  // Outside the 40 cells the sequencer has no data: all bits clear, colour 0.
  uint8_t empty = (mode == 0 || mode == 1 || mode == 3 || mode == 4) ? bg[0] : 0;
  std::memset(row + from, empty, to - from);
  std::memset(LineForeground + from, 0, to - from);

  int start = 32 + (Reg[vic::Control2] & vic::XScrollMask);
  if (to <= start || from >= start + 320) return;
  // With a scroll of 3 cells start at column 35. A segment from 100 to 200 therefore needs cells 8
  // (columns 99-106) to 20 (columns 195-202), both clipped below.
  int firstCell = from <= start ? 0 : (from - start) >> 3;
  int lastCell = std::min(39, (to - 1 - start) >> 3);
  uint16_t charBase = static_cast<uint16_t>((Reg[vic::MemoryPointers] & vic::CharacterBaseMask) << 10);
  uint16_t bitmapBase = static_cast<uint16_t>((Reg[vic::MemoryPointers] & vic::BitmapBaseBit) << 10);
  // Extended colour forces address bits 9 and 10 low. In text mode those are the top two bits of
  // the character code, which pick the background instead, leaving 64 shapes.
  uint16_t addressMask = ecm ? 0x39FF : 0x3FFF;

  for (int i = firstCell; i <= lastCell; ++i) {
    uint8_t c = 0, colour = 0, g;
    if (DisplayState) {
      c = LineChars[i];
      colour = LineColours[i];
      uint16_t address = bmm ? static_cast<uint16_t>(bitmapBase | (((Vc + i) & 0x3FF) << 3) | Rc)
                             : static_cast<uint16_t>(charBase | (c << 3) | Rc);
      g = Fetch(address & addressMask);
    } else {
      g = Fetch(addressMask);
    }

    uint64_t hires = Tables.Hires[g];
    const uint64_t* pairs = Tables.Pairs[g];
    uint64_t pixels = 0, fg = hires;
    bool multi = bmm ? mcm : (mcm && (colour & 8));
    // In multicolour, values 2 and 3 count as foreground for sprite priority and collisions; 0 and
    // 1 count as background.
    if (multi) fg = pairs[2] | pairs[3];
    if (!ecm) {
      if (!bmm) {
        if (multi) {
          pixels = (pairs[0] & Splat(bg[0])) | (pairs[1] & Splat(bg[1])) | (pairs[2] & Splat(bg[2])) |
                   (pairs[3] & Splat(colour & 7));
        } else {
          // With multicolour text on, a cell whose colour bit 3 is clear stays hires but has only
          // colours 0-7.
          pixels = Blend(hires, mcm ? (colour & 7) : colour, bg[0]);
        }
      } else if (multi) {
        pixels = (pairs[0] & Splat(bg[0])) | (pairs[1] & Splat(c >> 4)) | (pairs[2] & Splat(c & 15)) |
                 (pairs[3] & Splat(colour));
      } else {
        pixels = Blend(hires, c >> 4, c & 15);
      }
    } else if (!bmm && !mcm) {
      pixels = Blend(hires, colour, bg[c >> 6]);
    }  // the other extended-colour combinations are invalid and show black

    int x = start + 8 * i;
    // A cell wholly inside the segment is stored at once; the lowest byte becomes the leftmost
    // pixel, which relies on a little-endian host. Clipped cells go pixel by pixel, leaving
    // columns already drawn untouched.
    if (x >= from && x + 8 <= to) {
      std::memcpy(row + x, &pixels, 8);
      std::memcpy(LineForeground + x, &fg, 8);
    } else {
      for (int k = 0; k < 8; ++k) {
        if (x + k < from || x + k >= to) continue;
        row[x + k] = static_cast<uint8_t>(pixels >> (8 * k));
        LineForeground[x + k] = static_cast<uint8_t>(fg >> (8 * k));
      }
    }
  }
}

// Works in two passes: the first collects, for each column, which sprites cover it and the colour
// and priority of the winner; the second finds collisions and writes pixels.
void Vic6569::DrawSprites(uint8_t* row, int from, int to) {
  int low = to, high = from;
  uint8_t mm0 = Reg[vic::SpriteMulticolour0] & vic::ColourMask,
          mm1 = Reg[vic::SpriteMulticolour1] & vic::ColourMask;
  // Lower numbers win, so draw 7 first and let each sprite overwrite.
  for (int n = 7; n >= 0; --n) {
    uint8_t bit = static_cast<uint8_t>(1 << n);
    if (!(SpriteShow & bit)) continue;
    int x = Reg[vic::SpriteX0 + 2 * n] | (((Reg[vic::SpriteXMsb] >> n) & 1) << 8);
    if (x >= 504) continue;  // the beam never reaches these coordinates
    // X = 24 lands on column 32, the window's left edge. X = 480 gives 488, which is past the
    // frame and becomes -16, so the sprite's last eight pixels show at the left.
    int start = x + 8;
    if (start >= 504) start -= 504;
    if (start >= FrameWidth) start -= 504;
    int shift = (Reg[vic::SpriteXExpand] & bit) ? 1 : 0;
    int a = std::max(start, from), b = std::min(start + (24 << shift), to);
    if (a >= b) continue;
    bool multi = Reg[vic::SpriteMulticolourSelect] & bit;
    uint8_t colour = Reg[vic::SpriteColour0 + n] & vic::ColourMask;
    uint8_t behind = (Reg[vic::SpritePriority] & bit) ? 1 : 0;
    uint32_t data = SpriteData[n];
    for (int c = a; c < b; ++c) {
      int px = (c - start) >> shift;
      uint8_t out;
      if (multi) {
        // Clearing the low bit of px makes both pixels of a pair read the same two bits: px 0 and
        // 1 take bits 23-22, px 22 and 23 take bits 1-0.
        int v = (data >> (22 - (px & ~1))) & 3;
        if (!v) continue;
        out = v == 1 ? mm0 : v == 2 ? colour : mm1;
      } else {
        if (!((data >> (23 - px)) & 1)) continue;
        out = colour;
      }
      SpriteMask[c] |= bit;
      SpriteColour[c] = out;
      SpriteBehind[c] = behind;
    }
    low = std::min(low, a);
    high = std::max(high, b);
  }

  uint8_t spriteHits = 0, backgroundHits = 0;
  for (int c = low; c < high; ++c) {
    uint8_t m = SpriteMask[c];
    if (!m) continue;
    // The mask must be all zero again for the next segment, so it is cleared as it is read.
    SpriteMask[c] = 0;
    // Nonzero only if two or more bits are set: for sprites 0 and 2 m is 5, and 5 & 4 = 4, so both
    // are recorded.
    if (m & (m - 1)) spriteHits |= m;
    if (LineForeground[c]) {
      backgroundHits |= m;
      // Only the winning sprite's priority counts. If it lies behind the foreground, a
      // higher-numbered sprite in front does not show through either.
      if (SpriteBehind[c]) continue;
    }
    row[c] = SpriteColour[c];
  }
  if (spriteHits) {
    // Only the first hit since the register was last read raises the interrupt; Read clears it and
    // so arms the next.
    if (!SpriteSpriteCollisions) RaiseIrq(SpriteSpriteIrq);
    SpriteSpriteCollisions |= spriteHits;
  }
  if (backgroundHits) {
    if (!SpriteBackgroundCollisions) RaiseIrq(SpriteBackgroundIrq);
    SpriteBackgroundCollisions |= backgroundHits;
  }
}

// Has no side effects: it neither draws nor clears, so collisions may lag behind the beam. Read
// adds both steps.
uint8_t Vic6569::Peek(uint8_t reg) const {
  reg &= vic::RegisterMask;
  switch (reg) {
    case vic::Control1:
      // Reading gives the current line's bit 8, moved to bit 7, rather than the compare bit last
      // written.
      return static_cast<uint8_t>((Reg[vic::Control1] & ~vic::RasterBit8) | ((Raster & 0x100) >> 1));
    case vic::RasterCounter:
      return static_cast<uint8_t>(Raster);
    case vic::LightPenX:
      return LightPenX;
    case vic::LightPenY:
      return LightPenY;
    case vic::Control2:
      return Reg[vic::Control2] | 0xC0;  // unused bits read 1
    case vic::MemoryPointers:
      return Reg[vic::MemoryPointers] | 0x01;
    case vic::IrqStatus:
      return static_cast<uint8_t>(IrqFlags | 0x70 | (Irq() ? 0x80 : 0));
    case vic::IrqEnable:
      return IrqMask | 0xF0;
    case vic::SpriteSpriteCollision:
      return SpriteSpriteCollisions;
    case vic::SpriteBackgroundCollision:
      return SpriteBackgroundCollisions;
    default:
      if (reg >= vic::RegisterCount) return 0xFF;
      if (reg >= vic::BorderColour) return Reg[reg] | 0xF0;  // colour nibbles
      return Reg[reg];
  }
}

uint8_t Vic6569::Read(uint8_t reg) {
  reg &= vic::RegisterMask;
  if (reg == vic::IrqStatus || reg == vic::SpriteSpriteCollision || reg == vic::SpriteBackgroundCollision)
    CatchUp();  // collisions are found while drawing
  uint8_t v = Peek(reg);
  if (reg == vic::SpriteSpriteCollision) SpriteSpriteCollisions = 0;
  if (reg == vic::SpriteBackgroundCollision) SpriteBackgroundCollisions = 0;
  return v;
}

void Vic6569::Write(uint8_t reg, uint8_t value) {
  reg &= vic::RegisterMask;
  // The CPU writes in the second half of the cycle; the pixels drawn before the new value
  // counts keep the old one.
  RenderUntilCycle(WriteDelay(reg));
  switch (reg) {
    case vic::Control1:
      Reg[vic::Control1] = value;
      RasterCompare = static_cast<uint16_t>((RasterCompare & 0xFF) | ((value & vic::RasterBit8) << 1));
      // Must precede UpdateBadLine, so that enabling the display in line $30 can start a bad line
      // at once.
      if (Raster == FirstDisplayLine && (value & vic::DisplayEnable)) DenSeen = true;
      UpdateBadLine();
      if (Raster != 0 || Cycle >= 2) CheckRasterIrq();
      break;
    case vic::RasterCounter:
      RasterCompare = static_cast<uint16_t>((RasterCompare & 0x100) | value);
      if (Raster != 0 || Cycle >= 2) CheckRasterIrq();
      break;
    case vic::SpriteYExpand:
      // Cleared between the checks of cycles 15 and 16 with the flip-flop reset: crunch.
      Crunch = Cycle == 15 ? static_cast<uint8_t>(SpriteDma & ~ExpandFlipFlop & ~value) : 0;
      Reg[vic::SpriteYExpand] = value;
      ExpandFlipFlop |= static_cast<uint8_t>(~value);  // unexpanded sprites keep it set
      break;
    case vic::IrqStatus:
      // Writing a 1 acknowledges that interrupt; bits written as 0 leave their flags pending.
      IrqFlags &= static_cast<uint8_t>(~value & 0x0F);
      break;
    case vic::IrqEnable:
      IrqMask = value & 0x0F;
      break;
    case vic::SpriteSpriteCollision:
    case vic::SpriteBackgroundCollision:
      break;  // read-only
    default:
      if (reg < vic::RegisterCount) Reg[reg] = value;
      break;
  }
  // Clock worked this out before the write, which may since have begun or ended a bad line.
  BaLow = (BaTable[Cycle] & (SpriteDma | (BadLine ? 0x100 : 0))) != 0;
}

}  // namespace emulator
