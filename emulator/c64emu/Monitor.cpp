/*
 * Parses one typed line into a verb and words, carries it out on the board passed in and returns
 * the answer as text; nothing here prints or waits for input. Errors come back the same way, as a
 * line starting with '?'. Between commands the object keeps the breakpoints and the places where m
 * and d go on. Running is left to the caller, which learns of g or x through `go`, while s steps
 * inside the call. Memory shown by m, d and the register display goes through Peek instead of a
 * bus read.
 */
#include "emulator/c64emu/Monitor.h"

#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

#include "emulator/c64emu/Disassembler.h"

namespace c64emu {
namespace {

// At most four digits, so that a value fits a 16-bit address: "$C000" and "c000" both give 0xC000.
// After a false return `value` may hold the digits read before the bad one.
bool Hex(const std::string& word, unsigned& value) {
  std::string digits = word[0] == '$' ? word.substr(1) : word;
  if (digits.empty() || digits.size() > 4) return false;
  value = 0;
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    value = value * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
  }
  return true;
}

std::string Format(const char* format, unsigned a, unsigned b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

constexpr const char* Help =
    "r [REG VALUE]  registers (PC A X Y SP P)    m [FROM [TO]]  memory    > ADDR BYTES...  change it\n"
    "d [FROM [TO]]  disassemble    b [ADDR]  breakpoint (list)    bd ADDR  delete it\n"
    "s [COUNT]  single step    g [ADDR]  go on (x: the same)    numbers are hexadecimal\n";

}  // namespace

void Monitor::Step(emulator::C64Board& board) {
  const uint16_t pc = board.Cpu.PC;
  // A trap that covers PC and serves the call takes the place of the instruction; if it declines,
  // the CPU runs the instruction there as usual.
  if (board.BusTrap && board.BusTrap->Covers(pc) && board.BusTrap->Serve(board)) return;
  board.Cpu.Step();
}

uint8_t Monitor::Peek(emulator::C64Board& board, uint16_t address) {
  if (address < 2) return board.Memory.ReadPort(address, board.Cycle);
  if (const uint8_t* page = board.Memory.ReadPage(address)) return page[address & 0xFF];
  // The VIC's registers repeat every 64 bytes in this range, hence the mask: $D060 shows the same
  // as $D020.
  if (address >= 0xD000 && address < 0xD400) return board.Vic.Peek(uint8_t(address & 0x3F));
  if (address >= 0xD800 && address < 0xDC00) return board.Memory.ColourRam[address & 0x3FF];
  return 0xFF;  // the other chips: not read, a read would change them
}

std::string Monitor::Where(emulator::C64Board& board) {
  auto& cpu = board.Cpu;
  std::string flags;
  // From bit 7 down, a set bit shows its letter and a clear one a dot: P = $24 has bits 5 and 2
  // set and gives "..-..I..".
  for (int bit = 7; bit >= 0; --bit) flags += (cpu.P >> bit) & 1 ? "NV-BDIZC"[7 - bit] : '.';
  char line[96];
  std::snprintf(line, sizeof line, "  PC   A  X  Y  SP NV-BDIZC\n.;%04X %02X %02X %02X %02X %s\n", cpu.PC, cpu.A, cpu.X,
                cpu.Y, cpu.S, flags.c_str());
  int length = 0;
  const std::string next = Disassemble(cpu.PC, [&](uint16_t a) { return Peek(board, a); }, length);
  return line + Format(".%04X  ", cpu.PC) + next + "\n";
}

std::string Monitor::Command(const std::string& line, emulator::C64Board& board, bool& go) {
  go = false;
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  std::vector<unsigned> args;
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  for (char& c : verb) c = char(std::tolower(static_cast<unsigned char>(c)));
  const auto peek = [&](uint16_t a) { return Peek(board, a); };
  // Empties `args`, then parses the words from `from` on into it. One bad word makes it false, and
  // the callers answer with their usage line before they touch the board.
  const auto numbers = [&](size_t from) {
    args.clear();
    for (size_t i = from; i < words.size(); ++i) {
      unsigned value = 0;
      if (!Hex(words[i], value)) return false;
      args.push_back(value);
    }
    return true;
  };
  if (verb.empty()) return {};
  if (verb == "h" || verb == "?" || verb == "help") return Help;
  if (verb == "r") {
    if (words.empty()) return Where(board);
    unsigned value = 0;
    std::string reg = words[0];
    for (char& c : reg) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (words.size() != 2 || !Hex(words[1], value)) return "? r REG VALUE\n";
    auto& cpu = board.Cpu;
    // Matched before the byte check, because PC alone may be larger than $FF.
    if (reg == "PC") cpu.PC = uint16_t(value);
    else if (value > 0xFF) return "? a byte\n";
    else if (reg == "A") cpu.A = uint8_t(value);
    else if (reg == "X") cpu.X = uint8_t(value);
    else if (reg == "Y") cpu.Y = uint8_t(value);
    else if (reg == "SP") cpu.S = uint8_t(value);
    else if (reg == "P") cpu.P = uint8_t(value);
    else return "? registers: PC A X Y SP P\n";
    return Where(board);
  }
  if (verb == "m" || verb == "d") {
    if (!numbers(0)) return "? hexadecimal addresses\n";
    // Without an address, m goes on behind its last dump (from 0 at first) and d behind its last
    // listing, or at PC when nothing has been listed yet.
    uint16_t from = args.empty() ? (verb == "m" ? NextMemory : (Started ? NextCode : board.Cpu.PC)) : uint16_t(args[0]);
    // The end address is included: m C000 C00F gives $F + 1 = 16 bytes. An end below the start
    // counts as one byte. The 0 for d without an end is not used, since the loop below then counts
    // 16 lines.
    const unsigned count = args.size() > 1 ? (args[1] >= from ? args[1] - from + 1 : 1) : (verb == "m" ? 128 : 0);
    std::string out;
    if (verb == "m") {
      for (unsigned done = 0; done < count; done += 16) {
        out += Format(">%04X ", uint16_t(from + done));
        std::string text;
        for (unsigned i = 0; i < 16 && done + i < count; ++i) {
          const uint8_t byte = peek(uint16_t(from + done + i));
          out += Format("%02X ", byte);
          text += byte >= 0x20 && byte < 0x7F ? char(byte) : '.';
        }
        out += " " + text + "\n";
      }
      NextMemory = uint16_t(from + count);
      return out;
    }
    Started = true;
    uint16_t at = from;
    for (int lines = 0; args.size() > 1 ? unsigned(uint16_t(at - from)) < count : lines < 16; ++lines) {
      int length = 1;
      const std::string text = Disassemble(at, peek, length);
      std::string bytes;
      // Three columns whatever the length, as a 6502 instruction has at most three bytes; the text
      // behind them stays aligned.
      for (int i = 0; i < 3; ++i) bytes += i < length ? Format("%02X ", peek(uint16_t(at + i))) : "   ";
      out += Format(".%04X  ", at) + bytes + " " + text + "\n";
      at = uint16_t(at + length);
      if (at < from) break;  // wrapped past the top of memory
    }
    NextCode = at;
    return out;
  }
  if (verb == ">") {
    if (words.size() < 2 || !numbers(0)) return "? > ADDR BYTES...\n";
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] > 0xFF) return "? bytes are two hexadecimal digits\n";
      // args[0] is the address, so the first byte is args[1] and goes to the address itself: with
      // > C000 A9 01, i = 2 stores 01 at $C001.
      const uint16_t address = uint16_t(args[0] + i - 1);
      if (uint8_t* page = address >= 2 ? board.Memory.WritePage(address) : nullptr)
        page[address & 0xFF] = uint8_t(args[i]);
      else
        board.Write(address, uint8_t(args[i]));  // the port and the chips take it as a store
    }
    return {};
  }
  if (verb == "b") {
    if (!numbers(0) || args.size() > 1) return "? b ADDR\n";
    // A set keeps an address given twice only once, and lists the addresses in ascending order.
    if (args.size() == 1) Breakpoints.insert(uint16_t(args[0]));
    std::string out;
    for (uint16_t address : Breakpoints) out += Format("break at $%04X\n", address);
    return out.empty() ? "no breakpoints\n" : out;
  }
  if (verb == "bd") {
    if (!numbers(0) || args.size() != 1) return "? bd ADDR\n";
    return Breakpoints.erase(uint16_t(args[0])) ? "" : "? no breakpoint there\n";
  }
  if (verb == "s" || verb == "z") {
    if (!numbers(0) || args.size() > 1) return "? s [COUNT]\n";
    // The count is hexadecimal too: s 10 runs 16 steps. Breakpoints are not looked at here, and s
    // 0 just shows the registers.
    for (unsigned i = 0; i < (args.empty() ? 1 : args[0]); ++i) Step(board);
    return Where(board);
  }
  if (verb == "g" || verb == "x") {
    if (!numbers(0) || args.size() > 1) return "? g [ADDR]\n";
    if (!args.empty()) board.Cpu.PC = uint16_t(args[0]);
    go = true;
    return {};
  }
  return "? unknown command (h lists them)\n";
}

}  // namespace c64emu
