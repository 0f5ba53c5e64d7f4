// c64emu-run: runs the C64 headless.
//
//   c64emu-run [--basic FILE] [--kernal FILE] [--char FILE] [--frames N]
//              [--type FRAME:TEXT]... [--press FRAME:KEY[+KEY...][:HOLD]]...
//              [--events FILE [--events-offset SECONDS]] [--checkpoint FRAME:PREFIX]...
//              [--png FILE] [--screen FILE]
//              [--disk FILE.D64 [--drive-rom FILE] [--fast-load]] [--drive true|fast] [--led FILE]
//              [--wav FILE [--sid 6581|8580]]
//              [--prg FILE] [--cycles N] [--report] [--cia old|new]
//   c64emu-run raw FILE --load ADDRESS --start ADDRESS [--max-cycles N]
//
// Addresses and numbers are decimal, or hexadecimal with a $ or 0x prefix. In --type,
// "\n" stands for RETURN. Key names are those printed on the C64 (A, 1, RETURN, SPACE,
// LSHIFT, RUNSTOP, COMMODORE, F1, CRSRDOWN, ..., and RESTORE). --disk puts the image in
// drive 8 (a missing file is a blank disk that N: formats); --fast-load drops the drive's
// real-time pacing; --led writes drive 8's LED, 0 or 1, one line per frame. --drive true puts
// the 1541 as hardware with its own processor on the bus in place of the DOS-level drive
// (fast); it takes .d64 and .g64 images and needs a drive ROM with a DOS for that processor.
//
// --events replays a keystroke script (events.dat, the key messages the show posts) as the
// emulator program takes them: each message goes into the emulator's queue of posted keys
// when the emulated clock reaches its time (less --events-offset: the seconds between the
// start of the show's clock and the emulator's start), and from there through the PC key
// table into the matrix. --checkpoint writes PREFIX.png (the frame), PREFIX.txt (the text
// screen) and PREFIX.ram (the 64 KiB of RAM) after the given frame; --png and --screen
// write the last frame. --wav writes what the sound chip plays (48 kHz, mono, 16-bit), by
// default as a 6581.
//
// --prg puts a program file into memory once BASIC says READY., as LOAD"FILE",8,1 would (at
// its load address, with BASIC's end-of-program pointers set when it loads where BASIC
// programs start), then types RUN (or SYS and its address for machine code elsewhere).
// --cycles runs until that many system cycles have passed since power-on (whole frames; it
// takes the place of --frames). --report prints, at the end, the border colour and the last
// value written to $D7FF, where test programs post a verdict (0 pass, $FF fail):
//   border 5 debug $00        (debug none: never written)
// --cia picks the timer chips: old (6526, the default) or new (8521).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "director/EventScript.h"
#include "emulator/c64emu/Autostart.h"
#include "emulator/c64emu/KeyMap.h"
#include "emulator/c64emu/KeyTyper.h"
#include "emulator/c64emu/PostedKeyQueue.h"
#include "emulator/chips/C64Board.h"
#include "emulator/drive/Drive1541.h"
#include "emulator/drive/SerialBusTrap.h"
#include "emulator/drive/hardware/TrueDrive.h"
#include "emulator/host/FrameOutput.h"
#include "emulator/host/InputSchedule.h"
#include "emulator/host/RawRunner.h"
#include "platform/CommandNumber.h"
#include "platform/ReadFile.h"
#include "platform/Resources.h"
#include "platform/WavWriter.h"

namespace {

int Usage() {
  std::cerr << "usage: c64emu-run [--basic FILE] [--kernal FILE] [--char FILE] [--frames N]\n"
               "                  [--type FRAME:TEXT]... [--press FRAME:KEY[+KEY...][:HOLD]]...\n"
               "                  [--events FILE [--events-offset SECONDS]] [--checkpoint FRAME:PREFIX]...\n"
               "                  [--png FILE] [--screen FILE]\n"
               "                  [--disk FILE.D64 [--drive-rom FILE] [--fast-load]] [--drive true|fast] [--led FILE]\n"
               "                  [--wav FILE [--sid 6581|8580]]\n"
               "                  [--prg FILE] [--cycles N] [--report] [--cia old|new]\n"
               "       c64emu-run raw FILE --load ADDRESS --start ADDRESS [--max-cycles N]\n";
  return 2;
}

// The ROM from the file, or the project's own ROM built into this program; false with the
// reason in *error.
bool RomImage(const std::string& path, std::string_view resource, std::vector<uint8_t>& image,
              std::string* error) {
  if (!path.empty()) {
    if (platform::ReadWholeFile(path, image, error)) return true;
    *error = "cannot read '" + path + "': " + *error;
    return false;
  }
  auto bytes = platform::FindResource(resource);
  if (!bytes) {
    *error = "no built-in " + std::string(resource) + " ROM; give it as a file";
    return false;
  }
  image.assign(bytes->begin(), bytes->end());
  return true;
}

// Writes what a checkpoint keeps: the frame as PNG, the text screen and the RAM.
bool WriteCheckpoint(emulator::C64Board& board, const std::string& prefix) {
  if (!emulator::WriteFramePng(board.Frame(), prefix + ".png")) return false;
  std::ofstream text(prefix + ".txt", std::ios::binary | std::ios::trunc);
  text << emulator::ScreenText(board);
  std::ofstream ram(prefix + ".ram", std::ios::binary | std::ios::trunc);
  ram.write(reinterpret_cast<const char*>(board.Memory.Ram.data()), std::streamsize(board.Memory.Ram.size()));
  return text.flush() && ram.flush();
}

// The keystroke script replayed into the board as the emulator program does it.
class EventReplay {
 public:
  bool Load(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes, error) || !director::DecodeEvents(bytes, Events, *error)) {
      *error = "keystroke script '" + path + "': " + *error;
      return false;
    }
    return true;
  }
  bool Empty() const { return Events.empty(); }
  double Offset = 0;

  // Before the frame: every message due by the frame's start into the queue, then the queue's
  // due messages onto the board.
  void BeforeFrame(uint64_t frame, emulator::C64Board& board) {
    const double now = double(frame) * FrameSeconds + Offset;
    auto handle = [&](const c64emu::PostedMessage& m) {
      std::optional<c64emu::KeyAction> action = Keys.Message(m.Message, m.WParam, m.LParam);
      if (!action) return;
      bool down = m.Message == platform::WM_KEYDOWN || m.Message == platform::WM_SYSKEYDOWN;
      if (*action == c64emu::KeyAction::Matrix) Keys.Apply(board.Keyboard);
      if (down && *action == c64emu::KeyAction::Restore) board.PressRestore();
      if (down && *action == c64emu::KeyAction::Reset) {
        board.Reset();
        Keys.ReleaseAll();
        Keys.Apply(board.Keyboard);
      }
    };
    // What a full queue cannot take yet waits here, in order, as it would in the window's queue.
    while (!Waiting.empty() && Queue->Post(Waiting.front())) Waiting.pop_front();
    director::ReplayDueEvents(Events, Next, now, [&](const Tdemoevent& e) {
      c64emu::PostedMessage message{platform::UINT(e.Msg), platform::WPARAM(uint32_t(e.WParam)),
                                    platform::LPARAM(e.LParam)};
      if (!Waiting.empty() || !Queue->Post(message)) Waiting.push_back(message);
    });
    Queue->HandleDue(int64_t(frame), handle);
  }

 private:
  static constexpr double FrameSeconds = 312.0 * 63 / emulator::C64Board::CyclesPerSecond;
  std::vector<Tdemoevent> Events;
  int32_t Next = 0;
  c64emu::KeyState Keys;
  std::unique_ptr<c64emu::PostedKeyQueue> Queue = std::make_unique<c64emu::PostedKeyQueue>();
  std::deque<c64emu::PostedMessage> Waiting;
};

// A program file started as a person would: the autostart's load and RUN (or SYS), typed.
class ProgramStart {
 public:
  bool Load(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    c64emu::ProgramFile program;
    if (!platform::ReadWholeFile(path, bytes, error, 0x10000 + 2) || !c64emu::ParseProgramFile(bytes, program, error)) {
      *error = "'" + path + "': " + *error;
      return false;
    }
    MachineCode = program.Start != BasicStart;
    Start.StartProgram(std::move(program));
    return true;
  }
  void BeforeFrame(emulator::C64Board& board) {
    if (Typer.Step()) {
      board.Keyboard.ReleaseAll();
      Typer.Apply(board.Keyboard);
    }
    const bool wasActive = Start.Active();
    Start.Frame(board, Typer);
    if (wasActive && !Start.Active() && MachineCode) Typer.Type('\n');  // the SYS line's RETURN
  }

 private:
  static constexpr uint16_t BasicStart = 0x0801;
  c64emu::Autostart Start;
  c64emu::KeyTyper Typer;
  bool MachineCode = false;
};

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
      load = platform::ParseCommandNumber(args[++i]);
      if (!load || *load > 0xFFFF) return std::cerr << "bad --load address\n", 2;
    } else if (a == "--start" && hasValue) {
      start = platform::ParseCommandNumber(args[++i]);
      if (!start || *start > 0xFFFF) return std::cerr << "bad --start address\n", 2;
    } else if (a == "--max-cycles" && hasValue) {
      limit = platform::ParseCommandNumber(args[++i]);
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
  std::string basicPath, kernalPath, charPath, pngPath, screenPath, diskPath, driveRomPath, ledPath, wavPath;
  emulator::SidModel sidModel = emulator::SidModel::Mos6581;
  bool fastLoad = false, report = false, trueDrive = false;
  uint64_t frames = 1;
  std::optional<uint64_t> cycles;
  emulator::CiaModel ciaModel = emulator::CiaModel::Mos6526;
  std::string prgPath;
  emulator::InputSchedule input;
  EventReplay replay;
  std::string eventsPath;
  std::map<uint64_t, std::vector<std::string>> checkpoints;
  std::string error;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--fast-load" || a == "--report") {
      (a == "--report" ? report : fastLoad) = true;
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
    } else if (a == "--cia") {
      if (value != "old" && value != "new") return std::cerr << "--cia takes old or new\n", 2;
      ciaModel = value == "new" ? emulator::CiaModel::Mos8521 : emulator::CiaModel::Mos6526;
    } else if (a == "--prg") {
      prgPath = value;
    } else if (a == "--cycles") {
      cycles = platform::ParseCommandNumber(value);
      if (!cycles) return std::cerr << "bad --cycles\n", 2;
    } else if (a == "--disk") {
      diskPath = value;
    } else if (a == "--drive-rom") {
      driveRomPath = value;
    } else if (a == "--drive") {
      if (value != "true" && value != "fast") return std::cerr << "--drive takes true or fast\n", 2;
      trueDrive = value == "true";
    } else if (a == "--led") {
      ledPath = value;
    } else if (a == "--wav") {
      wavPath = value;
    } else if (a == "--sid") {
      if (value != "6581" && value != "8580") return std::cerr << "--sid takes 6581 or 8580\n", 2;
      sidModel = value == "8580" ? emulator::SidModel::Mos8580 : emulator::SidModel::Mos6581;
    } else if (a == "--events") {
      eventsPath = value;
    } else if (a == "--events-offset") {
      char* end = nullptr;
      replay.Offset = std::strtod(value.c_str(), &end);
      if (value.empty() || *end || !std::isfinite(replay.Offset))
        return std::cerr << "bad --events-offset\n", 2;
    } else if (a == "--checkpoint") {
      size_t colon = value.find(':');
      auto frame =
          colon == std::string::npos ? std::nullopt : platform::ParseCommandNumber(value.substr(0, colon));
      if (!frame || *frame == 0 || colon + 1 == value.size())
        return std::cerr << "expected FRAME:PREFIX (FRAME from 1) in --checkpoint\n", 2;
      checkpoints[*frame].push_back(value.substr(colon + 1));
    } else if (a == "--frames") {
      auto n = platform::ParseCommandNumber(value);
      if (!n) return std::cerr << "bad --frames\n", 2;
      frames = *n;
    } else if (a == "--type" || a == "--press") {
      size_t colon = value.find(':');
      auto frame =
          colon == std::string::npos ? std::nullopt : platform::ParseCommandNumber(value.substr(0, colon));
      if (!frame) return std::cerr << "expected FRAME:... in " << a << "\n", 2;
      std::string rest = value.substr(colon + 1);
      bool ok;
      if (a == "--type") {
        ok = input.Type(*frame, Unescape(rest), &error);
      } else {
        int hold = emulator::InputSchedule::HoldFrames;
        size_t holdColon = rest.find(':');
        if (holdColon != std::string::npos) {
          auto h = platform::ParseCommandNumber(rest.substr(holdColon + 1));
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
  std::vector<uint8_t> basic, kernal, character;
  if (!RomImage(basicPath, "basic", basic, &error) || !RomImage(kernalPath, "kernal", kernal, &error) ||
      !RomImage(charPath, "char", character, &error))
    return std::cerr << "c64emu-run: " << error << "\n", 2;
  if (!eventsPath.empty() && !replay.Load(eventsPath, &error))
    return std::cerr << "c64emu-run: " << error << "\n", 2;
  ProgramStart start;
  if (!prgPath.empty() && !start.Load(prgPath, &error)) return std::cerr << "c64emu-run: " << error << "\n", 2;
  // Drive 8 exists only with a disk; it outlives the board that points to it.
  auto drive = std::make_unique<emulator::Drive1541>();
  emulator::SerialBusTrap trap(*drive);
  if (!diskPath.empty() && !trueDrive) {
    std::vector<uint8_t> rom;
    if (!RomImage(driveRomPath, "driverom", rom, &error) || !drive->LoadRom(rom, &error) ||
        !drive->Insert(diskPath, &error))
      return std::cerr << "c64emu-run: " << error << "\n", 2;
    drive->FastLoad = fastLoad;
  }
  std::ofstream led;
  if (!ledPath.empty()) {
    led.open(ledPath, std::ios::binary | std::ios::trunc);
    if (!led) return std::cerr << "c64emu-run: cannot write '" << ledPath << "'\n", 1;
  }
  auto board = std::make_unique<emulator::C64Board>();
  if (!board->SetRoms({basic, kernal, character}, &error))
    return std::cerr << "c64emu-run: " << error << "\n", 2;
  if (!diskPath.empty() && !trueDrive) board->BusTrap = &trap;
  // The drive as hardware, on the bus with or without a disk; it goes before the board.
  std::unique_ptr<emulator::TrueDrive> hardware;
  if (trueDrive) {
    hardware = std::make_unique<emulator::TrueDrive>(*board);
    std::vector<uint8_t> rom;
    if (!RomImage(driveRomPath, "driverom", rom, &error) || !hardware->LoadRom(rom, &error))
      return std::cerr << "c64emu-run: " << error
                       << " (--drive true needs a drive ROM with a DOS for the drive's own processor)\n",
             2;
    if (!diskPath.empty() && !hardware->Insert(diskPath, &error))
      return std::cerr << "c64emu-run: " << error << "\n", 2;
  }
  board->Sid.SetModel(sidModel);
  board->SetCiaModel(ciaModel);
  board->Reset();
  constexpr int32_t WavRate = 48000;
  platform::WavWriter wav;
  std::vector<int16_t> sound(4096);
  if (!wavPath.empty()) {
    if (!wav.Open(wavPath, WavRate, 1))
      return std::cerr << "c64emu-run: cannot write '" << wavPath << "'\n", 1;
    board->Sid.SetOutputRate(WavRate, board->Cycle);
  }
  for (uint64_t frame = 0; cycles ? board->Cycle < *cycles : frame < frames; ++frame) {
    input.Apply(frame, *board);
    if (!replay.Empty()) replay.BeforeFrame(frame, *board);
    if (!prgPath.empty()) start.BeforeFrame(*board);
    board->RunFrame();
    while (size_t n = board->Sid.TakeSamples(sound.data(), sound.size())) wav.Write(sound.data(), n);
    if (led) led << ((hardware ? hardware->LedLit() : drive->LedLit()) ? "1\n" : "0\n");
    if (auto due = checkpoints.find(frame + 1); due != checkpoints.end()) {
      for (const std::string& prefix : due->second)
        if (!WriteCheckpoint(*board, prefix))
          return std::cerr << "c64emu-run: cannot write checkpoint '" << prefix << "'\n", 1;
    }
  }
  if (hardware && !hardware->Flush(&error)) std::cerr << "c64emu-run: " << error << "\n";
  if (wav.IsOpen() && !wav.Close()) return std::cerr << "c64emu-run: cannot write '" << wavPath << "'\n", 1;
  if (led.is_open() && !led.flush()) return std::cerr << "c64emu-run: cannot write '" << ledPath << "'\n", 1;
  if (report) {
    std::printf("border %d debug ", board->Vic.Peek(0x20) & 0x0F);
    if (board->LastDebugWrite < 0) {
      std::printf("none\n");
    } else {
      std::printf("$%02X\n", board->LastDebugWrite);
    }
  }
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
