#pragma once
// Screenshots of the C64's picture, as PNG files in the user's pictures folder
// ($XDG_PICTURES_DIR, else ~/Pictures when it exists), else in the data folder
// ($XDG_DATA_HOME/c64emu, else ~/.local/share/c64emu, made when missing).
#include <cstdint>
#include <string>

namespace c64emu {

std::string ScreenshotFolder();

// Writes the frame (384 x 272 colour numbers) as c64emu-YYYYMMDD-HHMMSS.png (with -2, -3, ...
// when taken) in the folder; its path, or empty with `error` set.
std::string SaveScreenshot(const uint8_t* frame, std::string* error);

}  // namespace c64emu
