/*
 * Turns a frame of colour numbers into RGB bytes, PNG bytes and finally a file, each step building
 * on the one before, and separately reads the text screen out of the board's memory. Nothing is
 * kept between calls. The PNG is complete in memory before the file is opened, so a failed
 * encoding leaves an existing picture untouched.
 */
#include "emulator/host/FrameOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

std::vector<uint8_t> EncodeFramePng(const uint8_t* frame) {
  std::vector<uint8_t> rgb(FrameRgbBytes);
  FrameToRgb(frame, rgb.data());
  std::vector<uint8_t> png;
  // The encoder may deliver the file in several pieces, so each is added at the end; a failure
  // drops whatever had arrived.
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (stbi_write_png_to_func(append, &png, Vic6569::FrameWidth, Vic6569::FrameHeight, 3, rgb.data(),
                             Vic6569::FrameWidth * 3) == 0)
    png.clear();
  return png;
}

bool WriteFramePng(const uint8_t* frame, const std::string& path) {
  const std::vector<uint8_t> png = EncodeFramePng(frame);
  if (png.empty()) return false;
  // Every write and the close are checked: a full disk leaves no truncated picture.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteWholeFile(fd, png);
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

// One write() may take only part of the data, so the loop goes on from where it stopped and
// repeats a call that a signal interrupted. Empty input succeeds without a write.
bool WriteWholeFile(int fd, const std::vector<uint8_t>& bytes) {
  const uint8_t* at = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Writing nothing sets no errno, so one is supplied for the caller to report.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    at += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

std::string ScreenText(const C64Board& board) {
  // The video matrix as the VIC sees it: its bank, at the offset $D018 gives.
  const uint8_t* const* pages = board.Memory.VicPages();
  // The upper four bits count in steps of 1 KiB: $15 gives $10 << 6 = $0400.
  int matrix = (board.Vic.Peek(0x18) & 0xF0) << 6;
  static const char Low[] = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
  std::string text;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 40; ++column) {
      int offset = (matrix + row * 40 + column) & 0x3FFF;
      // The bank is reached through 256-byte pages. Code $81, a reversed A, becomes 1 and so 'A'
      // from the table.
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
