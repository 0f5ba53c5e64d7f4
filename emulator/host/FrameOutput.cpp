#include "emulator/host/FrameOutput.h"

#include <vector>

// Static, so that another library of the same program may carry its own copy.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace emulator {

std::array<uint32_t, SharedColourTableEntries> PublishedColourTable() {
  std::array<uint32_t, SharedColourTableEntries> table{};
  for (uint32_t v = 0; v < table.size(); ++v) table[v] = SharedPalette[v % 16];
  return table;
}

void FrameToRgb(const uint8_t* frame, uint8_t* rgb) {
  for (int i = 0; i < FramePixels; ++i) {
    uint32_t colour = ColourOf(frame[i]);
    rgb[i * 3] = static_cast<uint8_t>(colour >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(colour >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(colour);
  }
}

bool WriteFramePng(const uint8_t* frame, const std::string& path) {
  std::vector<uint8_t> rgb(FrameRgbBytes);
  FrameToRgb(frame, rgb.data());
  return stbi_write_png(path.c_str(), Vic6569::FrameWidth, Vic6569::FrameHeight, 3, rgb.data(),
                        Vic6569::FrameWidth * 3) != 0;
}

std::string ScreenText(const C64Board& board) {
  // The video matrix as the VIC sees it: its bank, at the offset $D018 gives.
  const uint8_t* const* pages = board.Memory.VicPages();
  int matrix = (board.Vic.Peek(0x18) & 0xF0) << 6;
  static const char Low[] = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
  std::string text;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 40; ++column) {
      int offset = (matrix + row * 40 + column) & 0x3FFF;
      uint8_t code = pages[offset >> 8][offset & 0xFF] & 0x7F;  // reverse shows plain
      char c;
      if (code < 32) {
        c = Low[code];
      } else if (code < 64) {
        c = static_cast<char>(code);  // space, digits and punctuation as in ASCII
      } else {
        c = '.';  // graphics characters
      }
      text += c;
    }
    text += '\n';
  }
  return text;
}

}  // namespace emulator
