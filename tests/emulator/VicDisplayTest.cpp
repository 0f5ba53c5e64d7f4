// Display modes, borders, scrolling and sprites on a synthetic screen, compared pixel by
// pixel with a frame worked out here from the documented rules of the VIC-II.
#include <cstdio>
#include <string>

#include "tests/emulator/MachineFixture.h"

namespace emulator::test {
namespace {

// Fills screen, graphics and sprite memory with patterns, sets the VIC registers for a scene, and
// compares the frame the board draws with one computed here pixel by pixel. SetUpScene has to run
// before RunSetup, which copies the queued register writes into RAM and boots the program that
// performs them. The comparison then takes a graphics pixel and the sprite pixels at each position
// and applies border and priority to them. Along the way it collects the collisions that the VIC's
// registers should show.
constexpr uint16_t Screen = 0x0400, Graphics = 0x2000, SpriteBlocks = 0x0800;
constexpr uint8_t BorderColour = 14, Background[4] = {6, 2, 5, 7};

// The product alone would repeat every 256 bytes. The shifted terms vary it from page to page, so
// that a fetch from a wrong address is likely to show.
uint8_t GraphicsByte(int i) {
  return static_cast<uint8_t>((i * 13) ^ (i >> 4) ^ (i >> 9));
}
// Since 7 is odd, any 256 cells in a row use all 256 codes, and with them all four backgrounds of
// extended colour mode.
uint8_t ScreenCode(int i) {
  return static_cast<uint8_t>(i * 7 + 3);
}
// Runs through all 16 colours, so multicolour text gets cells with bit 3 set and cells with it
// clear.
uint8_t ColourNibble(int i) {
  return static_cast<uint8_t>((i * 5 + 1) & 15);
}
uint8_t SpriteByte(int i) {
  return static_cast<uint8_t>((i * 71) ^ 0xC3 ^ (i >> 2));
}

// X and Y are the VIC's own sprite coordinates, X with nine bits. Scenes fill the fields by
// position, so their order matters.
struct SpriteSetup {
  int Number;
  int X, Y;
  uint8_t Colour;
  bool ExpandX, ExpandY, Multicolour, Behind;
};

struct Scene {
  const char* Name;
  uint8_t D011, D016, D018;
  std::vector<SpriteSetup> Sprites;
};

// Foreground is kept apart from the colour because priority and collisions go by the bit pattern:
// the multicolour pair 01 has a colour of its own yet counts as background.
struct Expected {
  uint8_t Colour;
  bool Foreground;
};

class VicDisplayTest : public SetupTest, public ::testing::WithParamInterface<Scene> {
 protected:
  // What the VIC sees in bank 0: RAM, with the character ROM at $1000-$1FFF.
  uint8_t VicMemory(uint16_t address) {
    // The VIC has 14 address lines, so addresses wrap within 16 KB.
    address &= 0x3FFF;
    if (address >= 0x1000 && address < 0x2000) return Character[address - 0x1000];
    return Ram(address);
  }

  Expected GraphicsPixel(const Scene& s, int x, int line) {
    bool ecm = s.D011 & 0x40, bmm = s.D011 & 0x20, mcm = s.D016 & 0x10;
    int mode = (ecm ? 4 : 0) | (bmm ? 2 : 0) | (mcm ? 1 : 0);
    int gx = x - 32 - (s.D016 & 7), gy = line - 48 - (s.D011 & 7);
    // A nonzero XSCROLL leaves columns at the left edge that no character fills. They show as 0
    // bits, which are $D021 in the modes listed and black in the others.
    if (gx < 0 || gx >= 320) {
      bool b0 = mode == 0 || mode == 1 || mode == 3 || mode == 4;
      return {b0 ? Background[0] : uint8_t(0), false};
    }
    uint8_t c = 0, colour = 0, g;
    int cell = (gy / 8) * 40 + gx / 8;
    if (gy >= 0 && gy < 200) {
      c = Ram(static_cast<uint16_t>(Screen + cell));
      colour = Board->Memory.ColourRam[cell] & 15;
      // A bitmap is placed by bit 3 alone, a character set by bits 1 to 3: $18 gives $2000 for
      // both, $14 the character ROM at $1000. The matrix bits are not decoded, so a scene has to
      // keep the upper nibble at 1 to match Screen.
      uint16_t address = bmm ? static_cast<uint16_t>(((s.D018 & 0x08) << 10) + cell * 8 + (gy & 7))
                             : static_cast<uint16_t>(((s.D018 & 0x0E) << 10) + c * 8 + (gy & 7));
      g = VicMemory(ecm ? (address & 0x39FF) : address);
    } else {
      g = VicMemory(ecm ? 0x39FF : 0x3FFF);  // idle state
    }
    int px = gx & 7;
    bool multi = bmm ? mcm : (mcm && (colour & 8));
    // Multicolour pixels take two bits and are two columns wide. With g = $1B, px 5 shifts by 6 -
    // 4 = 2 and gives pair 2.
    int v = multi ? (g >> (6 - (px & 6))) & 3 : (g >> (7 - px)) & 1;
    bool fg = multi ? v >= 2 : v == 1;
    // The invalid modes draw black, but their pattern still counts for priority and collisions.
    if (mode >= 5) return {0, fg};
    if (mode == 4) return {v ? colour : Background[c >> 6], fg};
    if (bmm) {
      if (!multi) return {static_cast<uint8_t>(v ? c >> 4 : c & 15), fg};
      uint8_t colours[4] = {Background[0], static_cast<uint8_t>(c >> 4), static_cast<uint8_t>(c & 15),
                            colour};
      return {colours[v], fg};
    }
    if (!multi) return {static_cast<uint8_t>(v ? (mcm ? colour & 7 : colour) : Background[0]), fg};
    uint8_t colours[4] = {Background[0], Background[1], Background[2], static_cast<uint8_t>(colour & 7)};
    return {colours[v], fg};
  }

  // The colour of sprite n at a frame position, or -1 where it is transparent.
  int SpritePixel(const SpriteSetup& sp, int x, int line) {
    // Sprite X 24 falls on frame column 32, and a sprite first shows on the line after its Y.
    int dx = x - (sp.X + 8), dy = line - (sp.Y + 1);
    if (dx < 0 || dx >= (sp.ExpandX ? 48 : 24) || dy < 0 || dy >= (sp.ExpandY ? 42 : 21)) return -1;
    int row = sp.ExpandY ? dy / 2 : dy, px = sp.ExpandX ? dx / 2 : dx;
    // A row is 3 bytes and a block 64, so row 5 of sprite 2 starts at $0800 + 128 + 15 = $088F.
    int base = SpriteBlocks + sp.Number * 64 + row * 3;
    uint32_t data = (Ram(static_cast<uint16_t>(base)) << 16) | (Ram(static_cast<uint16_t>(base + 1)) << 8) |
                    Ram(static_cast<uint16_t>(base + 2));
    if (sp.Multicolour) {
      // Clearing the low bit of px makes both columns of a pair read the same two bits: px 2 and 3
      // both shift by 20.
      int v = (data >> (22 - (px & ~1))) & 3;
      uint8_t colours[4] = {0, 10, sp.Colour, 13};  // $D025 = 10, $D026 = 13
      return v ? colours[v] : -1;
    }
    return ((data >> (23 - px)) & 1) ? sp.Colour : -1;
  }

  void SetUpScene(const Scene& s) {
    for (int i = 0; i < 1000; ++i) {
      Ram(static_cast<uint16_t>(Screen + i)) = ScreenCode(i);
      Board->Memory.ColourRam[i] = ColourNibble(i);
    }
    for (int i = 0; i < 0x2000; ++i) Ram(static_cast<uint16_t>(Graphics + i)) = GraphicsByte(i);
    for (int i = 0; i < 8 * 64; ++i) Ram(static_cast<uint16_t>(SpriteBlocks + i)) = SpriteByte(i);
    // The pointers sit in the last 8 bytes of the 1 KB matrix and count in 64-byte blocks, so
    // sprite 0 gets $0800 / 64 = 32.
    for (int n = 0; n < 8; ++n)
      Ram(static_cast<uint16_t>(Screen + 0x3F8 + n)) = static_cast<uint8_t>(SpriteBlocks / 64 + n);

    Poke(0xD020, BorderColour);
    for (int i = 0; i < 4; ++i) Poke(static_cast<uint16_t>(0xD021 + i), Background[i]);
    Poke(0xD025, 10);
    Poke(0xD026, 13);
    uint8_t enable = 0, msb = 0, expandX = 0, expandY = 0, multi = 0, behind = 0;
    for (const auto& sp : s.Sprites) {
      uint8_t bit = static_cast<uint8_t>(1 << sp.Number);
      enable |= bit;
      // The ninth bit of X. X = 300 is $12C: $2C goes to the sprite's own register and this bit to
      // $D010.
      if (sp.X & 0x100) msb |= bit;
      if (sp.ExpandX) expandX |= bit;
      if (sp.ExpandY) expandY |= bit;
      if (sp.Multicolour) multi |= bit;
      if (sp.Behind) behind |= bit;
      Poke(static_cast<uint16_t>(0xD000 + 2 * sp.Number), static_cast<uint8_t>(sp.X));
      Poke(static_cast<uint16_t>(0xD001 + 2 * sp.Number), static_cast<uint8_t>(sp.Y));
      Poke(static_cast<uint16_t>(0xD027 + sp.Number), sp.Colour);
    }
    Poke(0xD010, msb);
    Poke(0xD017, expandY);
    Poke(0xD01B, behind);
    Poke(0xD01C, multi);
    Poke(0xD01D, expandX);
    Poke(0xD015, enable);
    Poke(0xD018, s.D018);
    Poke(0xD016, s.D016);
    Poke(0xD011, s.D011);
  }
};

TEST_P(VicDisplayTest, FrameMatchesTheRules) {
  const Scene& s = GetParam();
  SetUpScene(s);
  RunSetup(3);

  bool csel = s.D016 & 8, rsel = s.D011 & 8;
  // Right and bottom are the first positions back in the border. The narrow window loses 7 columns
  // on the left and 9 on the right, and 4 lines at top and bottom.
  int left = csel ? 32 : 39, right = csel ? 352 : 343, top = rsel ? 51 : 55, bottom = rsel ? 251 : 247;
  uint8_t spriteHits = 0, backgroundHits = 0;
  int mismatches = 0;
  std::string first;
  for (int line = 16; line < 288; ++line) {
    for (int x = 0; x < 384; ++x) {
      // With the display off the border flip-flops never open.
      bool border = !(s.D011 & 0x10) || x < left || x >= right || line < top || line >= bottom;
      // No foreground is counted under the border, so sprites there can hit each other but not the
      // graphics.
      Expected g = border ? Expected{BorderColour, false} : GraphicsPixel(s, x, line);
      uint8_t expected = g.Colour;
      uint8_t opaque = 0;
      int topColour = -1;
      bool topBehind = false;
      // Lowest sprite number wins; sprites are listed in any order.
      for (int n = 7; n >= 0; --n) {
        for (const auto& sp : s.Sprites) {
          if (sp.Number != n) continue;
          int c = SpritePixel(sp, x, line);
          if (c < 0) continue;
          opaque |= static_cast<uint8_t>(1 << n);
          topColour = c;
          topBehind = sp.Behind;
        }
      }
      // Clearing the lowest set bit leaves something only if two or more sprites are opaque here:
      // 0110 leaves 0100, while 0100 leaves 0. All sprites involved are then marked.
      if (opaque & (opaque - 1)) spriteHits |= opaque;
      if (opaque && g.Foreground) backgroundHits |= opaque;
      // The front sprite alone decides. If it is set behind the foreground, the graphics show even
      // where a sprite of a higher number would have priority over them.
      if (!border && topColour >= 0 && !(topBehind && g.Foreground))
        expected = static_cast<uint8_t>(topColour);
      uint8_t actual = Pixel(x, line);
      // The count goes up only on a difference, and the text is written for the first one, so a
      // wholly wrong frame gives one message.
      if (actual != expected && mismatches++ == 0) {
        char text[120];
        std::snprintf(text, sizeof text, "first at column %d, raster line %d: %d, expected %d", x, line,
                      actual, expected);
        first = text;
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << first;
  // Peek leaves the collision registers uncleared. Hits are expected from the compared area alone,
  // so a scene's sprites must not overlap outside it.
  EXPECT_EQ(Board->Vic.Peek(0x1E), spriteHits);
  EXPECT_EQ(Board->Vic.Peek(0x1F), backgroundHits);
  EXPECT_EQ((Board->Vic.Peek(0x19) & 0x04) != 0, spriteHits != 0) << "sprite-sprite interrupt flag";
  EXPECT_EQ((Board->Vic.Peek(0x19) & 0x02) != 0, backgroundHits != 0) << "sprite-background interrupt flag";
}

const std::vector<SpriteSetup> NoSprites;

// In $D011, $1B is display on, 25 rows and YSCROLL 3. Adding $40 turns on extended colour and $20
// the bitmap, so $7B has both. Bit 4 of $D016 is multicolour and bit 3 selects 40 columns.
INSTANTIATE_TEST_SUITE_P(
    Modes, VicDisplayTest,
    ::testing::Values(Scene{"StandardText", 0x1B, 0x08, 0x18, NoSprites},
                      Scene{"StandardTextFromCharacterRom", 0x1B, 0x08, 0x14, NoSprites},
                      Scene{"MulticolourText", 0x1B, 0x18, 0x18, NoSprites},
                      Scene{"ExtendedColourText", 0x5B, 0x08, 0x18, NoSprites},
                      Scene{"StandardBitmap", 0x3B, 0x08, 0x18, NoSprites},
                      Scene{"MulticolourBitmap", 0x3B, 0x18, 0x18, NoSprites},
                      Scene{"InvalidTextMulticolour", 0x5B, 0x18, 0x18, NoSprites},
                      Scene{"InvalidBitmap", 0x7B, 0x08, 0x18, NoSprites},
                      Scene{"InvalidBitmapMulticolour", 0x7B, 0x18, 0x18, NoSprites},
                      Scene{"ThirtyEightColumnsTwentyFourRows", 0x13, 0x00, 0x18, NoSprites},
                      Scene{"FineScrolledWithIdleLines", 0x1D, 0x0D, 0x18, NoSprites},
                      Scene{"DisplayOff", 0x0B, 0x08, 0x18, NoSprites},
                      Scene{"SpritesOverlapAndPriority",
                            0x1B,
                            0x08,
                            0x18,
                            {{0, 100, 80, 1, false, false, false, false},
                             {1, 110, 90, 2, false, false, false, false},
                             {2, 200, 120, 7, false, false, false, true}}},
                      Scene{"SpritesExpanded",
                            0x1B,
                            0x08,
                            0x18,
                            {{3, 60, 150, 3, true, false, false, false},
                             {4, 250, 60, 4, false, true, false, false},
                             {5, 300, 180, 8, true, true, false, false},
                             {6, 0x1F0, 100, 9, false, false, false, false}}},
                      Scene{"SpritesMulticolourOnBitmap",
                            0x3B,
                            0x18,
                            0x18,
                            {{6, 140, 40, 12, false, false, true, false},
                             {7, 150, 45, 15, true, false, true, true},
                             {0, 330, 230, 1, false, true, false, false}}}),
    [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace emulator::test
