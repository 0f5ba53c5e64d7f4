// c64emu-run: runs the C64 headless.
//
//   c64emu-run [--basic FILE] [--kernal FILE] [--char FILE] [--frames N]
//              [--type FRAME:TEXT]... [--press FRAME:KEY[+KEY...][:HOLD]]...
//              [--png FILE] [--screen FILE]
//              [--disk FILE.D64 [--drive-rom FILE] [--fast-load]] [--led FILE]
//   c64emu-run raw FILE --load ADDRESS --start ADDRESS [--max-cycles N]
//
// Addresses and numbers are decimal, or hexadecimal with a $ or 0x prefix. In --type,
// "\n" stands for RETURN. Key names are those printed on the C64 (A, 1, RETURN, SPACE,
// LSHIFT, RUNSTOP, COMMODORE, F1, CRSRDOWN, ..., and RESTORE). --disk puts the image in
// drive 8 (a missing file is a blank disk that N: formats); --fast-load drops the drive's
// real-time pacing; --led writes drive 8's LED, 0 or 1, one line per frame.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/C64Board.h"
#include "emulator/Drive1541.h"
#include "emulator/FrameOutput.h"
#include "emulator/InputSchedule.h"
#include "emulator/RawRunner.h"
#include "platform/Resources.h"

namespace {

int Usage() {
  std::cerr << "usage: c64emu-run [--basic FILE] [--kernal FILE] [--char FILE] [--frames N]\n"
               "                  [--type FRAME:TEXT]... [--press FRAME:KEY[+KEY...][:HOLD]]...\n"
               "                  [--png FILE] [--screen FILE]\n"
               "                  [--disk FILE.D64 [--drive-rom FILE] [--fast-load]] [--led FILE]\n"
               "       c64emu-run raw FILE --load ADDRESS --start ADDRESS [--max-cycles N]\n";
  return 2;
}

std::optional<uint64_t> ParseNumber(std::string text) {
  int base = 10;
  if (!text.empty() && text[0] == '$') {
    text.erase(0, 1);
    base = 16;
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.erase(0, 2);
    base = 16;
  }
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text.c_str(), &end, base);
  if (errno || *end || text[0] == '-') return std::nullopt;
  return v;
}

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The ROM from the file, or the project's own ROM built into this program.
std::optional<std::vector<uint8_t>> RomImage(const std::string& path, std::string_view resource) {
  if (!path.empty()) return ReadFile(path);
  auto bytes = platform::FindResource(resource);
  if (!bytes) return std::nullopt;
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

int RunRaw(const std::vector<std::string>& args) {
  std::string file;
  std::optional<uint64_t> load, start, limit;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool hasValue = i + 1 < args.size();
    if (a == "--load" && hasValue) {
      load = ParseNumber(args[++i]);
      if (!load || *load > 0xFFFF) return std::cerr << "bad --load address\n", 2;
    } else if (a == "--start" && hasValue) {
      start = ParseNumber(args[++i]);
      if (!start || *start > 0xFFFF) return std::cerr << "bad --start address\n", 2;
    } else if (a == "--max-cycles" && hasValue) {
      limit = ParseNumber(args[++i]);
      if (!limit) return std::cerr << "bad --max-cycles\n", 2;
    } else if (file.empty() && a[0] != '-') {
      file = a;
    } else {
      return Usage();
    }
  }
  if (file.empty() || !load || !start) return Usage();
  emulator::RawRunOptions options;
  options.LoadAddress = static_cast<uint16_t>(*load);
  options.StartAddress = static_cast<uint16_t>(*start);
  if (limit) options.CycleLimit = *limit;
  emulator::RawResult result = emulator::RunRawFile(file, options);
  if (result.Outcome == emulator::RawOutcome::BadInput) {
    std::cerr << "c64emu-run: " << result.Error << "\n";
    return 2;
  }
  std::printf("%s at $%04X after %llu cycles\n", emulator::RawOutcomeName(result.Outcome), result.Pc,
              static_cast<unsigned long long>(result.Cycles));
  return result.Outcome == emulator::RawOutcome::Trapped ? 0 : 1;
}

int RunMachine(const std::vector<std::string>& args) {
  std::string basicPath, kernalPath, charPath, pngPath, screenPath, diskPath, driveRomPath, ledPath;
  bool fastLoad = false;
  uint64_t frames = 1;
  emulator::InputSchedule input;
  std::string error;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--fast-load") {
      fastLoad = true;
      continue;
    }
    if (i + 1 >= args.size()) return Usage();
    const std::string& value = args[++i];
    if (a == "--basic") {
      basicPath = value;
    } else if (a == "--kernal") {
      kernalPath = value;
    } else if (a == "--char") {
      charPath = value;
    } else if (a == "--png") {
      pngPath = value;
    } else if (a == "--screen") {
      screenPath = value;
    } else if (a == "--disk") {
      diskPath = value;
    } else if (a == "--drive-rom") {
      driveRomPath = value;
    } else if (a == "--led") {
      ledPath = value;
    } else if (a == "--frames") {
      auto n = ParseNumber(value);
      if (!n) return std::cerr << "bad --frames\n", 2;
      frames = *n;
    } else if (a == "--type" || a == "--press") {
      size_t colon = value.find(':');
      auto frame = colon == std::string::npos ? std::nullopt : ParseNumber(value.substr(0, colon));
      if (!frame) return std::cerr << "expected FRAME:... in " << a << "\n", 2;
      std::string rest = value.substr(colon + 1);
      bool ok;
      if (a == "--type") {
        ok = input.Type(*frame, Unescape(rest), &error);
      } else {
        int hold = emulator::InputSchedule::HoldFrames;
        size_t holdColon = rest.find(':');
        if (holdColon != std::string::npos) {
          auto h = ParseNumber(rest.substr(holdColon + 1));
          if (!h || *h == 0 || *h > 100000) return std::cerr << "bad hold frames in --press\n", 2;
          hold = static_cast<int>(*h);
          rest.resize(holdColon);
        }
        ok = input.Press(*frame, rest, hold, &error);
      }
      if (!ok) return std::cerr << "c64emu-run: " << error << "\n", 2;
    } else {
      return Usage();
    }
  }
  auto basic = RomImage(basicPath, "basic"), kernal = RomImage(kernalPath, "kernal"),
       character = RomImage(charPath, "char");
  for (auto [image, path] :
       {std::pair{&basic, &basicPath}, {&kernal, &kernalPath}, {&character, &charPath}}) {
    if (!*image) {
      if (path->empty()) return std::cerr << "c64emu-run: no built-in ROM; give it as a file\n", 2;
      return std::cerr << "c64emu-run: cannot read '" << *path << "'\n", 2;
    }
  }
  // Drive 8 exists only with a disk; it outlives the board that points to it.
  auto drive = std::make_unique<emulator::Drive1541>();
  emulator::SerialBusTrap trap(*drive);
  if (!diskPath.empty()) {
    auto rom = RomImage(driveRomPath, "driverom");
    if (!rom) return std::cerr << "c64emu-run: cannot read the 1541 ROM '" << driveRomPath << "'\n", 2;
    if (!drive->LoadRom(*rom, &error) || !drive->Insert(diskPath, &error))
      return std::cerr << "c64emu-run: " << error << "\n", 2;
    drive->FastLoad = fastLoad;
  }
  std::ofstream led;
  if (!ledPath.empty()) {
    led.open(ledPath, std::ios::binary | std::ios::trunc);
    if (!led) return std::cerr << "c64emu-run: cannot write '" << ledPath << "'\n", 1;
  }
  auto board = std::make_unique<emulator::C64Board>();
  if (!board->SetRoms({*basic, *kernal, *character}, &error))
    return std::cerr << "c64emu-run: " << error << "\n", 2;
  if (!diskPath.empty()) board->BusTrap = &trap;
  board->Reset();
  for (uint64_t frame = 0; frame < frames; ++frame) {
    input.Apply(frame, *board);
    board->RunFrame();
    if (led) led << (drive->LedLit() ? "1\n" : "0\n");
  }
  if (led.is_open() && !led.flush()) return std::cerr << "c64emu-run: cannot write '" << ledPath << "'\n", 1;
  if (!pngPath.empty() && !emulator::WriteFramePng(board->Frame(), pngPath)) {
    return std::cerr << "c64emu-run: cannot write '" << pngPath << "'\n", 1;
  }
  if (!screenPath.empty()) {
    std::ofstream out(screenPath, std::ios::binary);
    out << emulator::ScreenText(*board);
    if (!out) return std::cerr << "c64emu-run: cannot write '" << screenPath << "'\n", 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  if (args[0] == "raw") return RunRaw({args.begin() + 1, args.end()});
  return RunMachine(args);
}
