/*
 * Builds a temporary directory with ROMs, preferences and an empty disk, runs c64emu there as a
 * child process, and gives tests the means to press its keys and read its screen. EmulatorDir
 * comes first and must outlive the EmulatorProcess, which keeps a reference to it. Frames fetched
 * by BlockReader go to FrameText, which turns pixels back into text. WaitFor is the polling loop
 * under the waits for the window and for the exit.
 */
#include "tests/c64emu/EmulatorProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "loader/MemoryStream.h"
#include "tests/support/Spawn.h"

namespace fs = std::filesystem;

namespace {

// A file the directory needs; one that is missing or empty (a ROM not built) fails the test.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A stream that failed to open yields no bytes, so this one check catches both cases.
  if (bytes.empty()) throw std::runtime_error("missing or empty: " + path);
  return bytes;
}

}  // namespace

EmulatorDir::EmulatorDir() {
  char pattern[] = "/tmp/c64emu-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  Dir = std::string(pattern) + "/";
  Runtime = Dir + "run";
  // The variable belongs to the whole process: a second EmulatorDir alive at the same time would
  // redirect the first one's posts, and whichever ends first unsets it for both.
  setenv("C64SHOW_RUNTIME_DIR", Runtime.c_str(), 1);  // for this process's posts and reads
  const std::string roms = C64EMU_ROM_DIR "/";
  Write("Kernal ROM", ReadFile(roms + "kernal.bin"));
  Write("Char ROM", ReadFile(roms + "char.bin"));
  Write("Basic ROM", ReadFile(roms + "basic.bin"));
  Write("1541 ROM", ReadFile(roms + "1541.bin"));
  Write("sharedthing.dll", ReadFile(SHAREDTHING_DLL_PATH));
  std::string prefs =
      "DriveType8 = D64\nDrivePath8 = ALEA.D64\nDisplayType = WINDOW\nPrefsAtStartup = FALSE\n"
      "LimitSpeed = TRUE\nSkipFrames = 0\nSIDType = NONE\n";
  Write("Frodo.fpr", std::vector<uint8_t>(prefs.begin(), prefs.end()));
  Write("ALEA.D64", std::vector<uint8_t>(174848, 0));
}

EmulatorDir::~EmulatorDir() {
  unsetenv("C64SHOW_RUNTIME_DIR");
  // With an error code remove_all reports a failed removal instead of throwing out of the
  // destructor.
  std::error_code ignored;
  fs::remove_all(Dir, ignored);
}

void EmulatorDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(Dir + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void EmulatorDir::Remove(const std::string& name) const {
  fs::remove(Dir + name);
}

EmulatorProcess::EmulatorProcess(const EmulatorDir& dir, const std::string& display) : Dir(dir) {
  // Only the display the test names, if any: the program must not find the tester's own.
  std::vector<std::pair<std::string, std::string>> set = {{"C64SHOW_RUNTIME_DIR", dir.RuntimeDir()}};
  if (!display.empty()) set.emplace_back("DISPLAY", display);
  const int output =
      open((dir.Path() + "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FPid = testsupport::Spawn({C64EMU_PATH}, testsupport::EnvironmentWith(set, {"DISPLAY", "WAYLAND_DISPLAY"}),
                            output, dir.Path());
  if (output >= 0) close(output);
}

EmulatorProcess::~EmulatorProcess() {
  // WaitForExit sets FPid to -1 once the child is reaped; kill with -1 would signal every process
  // this user may signal.
  if (FPid > 0) {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
}

platform::HWND EmulatorProcess::WaitForWindow() const {
  platform::HWND window = nullptr;
  WaitFor([&] { return (window = platform::FindWindowA("Frodo")) != nullptr; });
  return window;
}

int EmulatorProcess::WaitForExit() {
  int status = -1;
  bool ended = WaitFor([&] { return waitpid(FPid, &status, WNOHANG) == FPid; });
  if (!ended) return -1;
  FPid = -1;
  // A normal end gives the exit status, a signal 128 plus its number: SIGKILL (9) gives 137. After
  // a timeout FPid is kept, so the destructor still ends the child.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What the program has written so far: nothing yet is an empty text, not a missing file.
std::string EmulatorProcess::Stderr() const {
  std::ifstream in(Dir.Path() + "stderr.txt", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

BlockReader::BlockReader() {
  TMemoryStream stream;
  // On failure Get stays null. Read and Led8 call it unchecked, so test Loaded() first.
  if (!stream.LoadFromFile(SHAREDTHING_DLL_PATH) || !Loader.Load(&stream)) return;
  Get = reinterpret_cast<TGetSharedMem>(Loader.FindExport("GetSharedMem"));
}

std::vector<uint8_t> BlockReader::Read(uint32_t offset, uint32_t count) const {
  std::vector<uint8_t> bytes(count);
  Get(bytes.data(), count, offset);
  return bytes;
}

int32_t BlockReader::Led8() const {
  int32_t word = 0;
  Get(&word, 4, SharedLedOffset);
  return word;
}

std::string FrameText(const std::vector<uint8_t>& frame) {
  static const std::vector<uint8_t> font = ReadFile(C64EMU_ROM_DIR "/char.bin");
  static const char Low[] = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
  const int width = int(SharedFrameWidth);
  // The text window of a 384 x 272 frame: 32 pixels of border at the left, 35 at the top.
  const int left = 32, top = 35;
  // A pixel in the middle of the text window stands for the background. If a character covers it,
  // a two-colour screen comes out inverted in every cell, and the reverse match below still finds
  // the characters. The frame must be full size, as no index is checked.
  uint8_t background = frame[size_t((top + 100) * width + left + 160)];
  std::string text;
  for (int row = 0; row < 25; row++) {
    for (int column = 0; column < 40; column++) {
      uint8_t bits[8];
      for (int y = 0; y < 8; y++) {
        bits[y] = 0;
        for (int x = 0; x < 8; x++)
          if (frame[size_t((top + row * 8 + y) * width + left + column * 8 + x)] != background)
            bits[y] |= uint8_t(0x80 >> x);
      }
      char c = '.';
      for (int code = 0; code < 64; code++) {
        bool normal = true, reverse = true;
        for (int y = 0; y < 8; y++) {
          normal = normal && font[size_t(code * 8 + y)] == bits[y];
          // ~ works on an int, so without the cast the inverse of 0x18 would never equal 0xE7.
          reverse = reverse && uint8_t(~font[size_t(code * 8 + y)]) == bits[y];
        }
        if (normal || reverse) {
          // Screen codes 0 to 31 need the table (1 is 'A'); 32 to 63 equal ASCII (48 is '0').
          c = code < 32 ? Low[code] : char(code);
          break;
        }
      }
      text += c;
    }
    text += '\n';
  }
  return text;
}

void PostKey(platform::HWND window, uint8_t virtualKey, uint8_t scanCode, bool shift) {
  auto lParam = [](uint8_t scan, bool up) {
    // Repeat count 1 in the low bits, scan code from bit 16; a release also sets bits 30 and 31.
    // Scan 0x2A gives 0x002A0001 down and 0xC02A0001 up.
    uint64_t value = 1 | uint64_t(scan) << 16;
    if (up) value |= 3ull << 30;
    return platform::LPARAM(value);
  };
  if (shift) platform::PostMessageA(window, platform::WM_KEYDOWN, 0x10, lParam(0x2A, false));
  platform::PostMessageA(window, platform::WM_KEYDOWN, virtualKey, lParam(scanCode, false));
  // Held for a few frames, so that the KERNAL's scan sees it.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  platform::PostMessageA(window, platform::WM_KEYUP, virtualKey, lParam(scanCode, true));
  if (shift) platform::PostMessageA(window, platform::WM_KEYUP, 0x10, lParam(0x2A, true));
  // Leaves the key up for a while too, so that the same key posted next counts as a new press.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look after the deadline, so `done` is asked at least once even with zero seconds.
  return done();
}
