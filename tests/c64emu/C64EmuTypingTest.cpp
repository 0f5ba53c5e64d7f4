// The parts behind starting and typing in the window: the key typer's timing and shifts, the
// program-file reader's limits and the window's typed order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "emulator/c64emu/Autostart.h"
#include "emulator/c64emu/KeyTyper.h"
#include "emulator/c64emu/PasteTyper.h"
#include "emulator/c64emu/Petscii.h"
#include "emulator/c64emu/WindowInput.h"

namespace {

using emulator::KeyByName;

// The matrix the typer leaves over a matrix with `held` pressed, frame by frame, as the session
// drives it: SHIFT as the C64 saw it in the frame before.
std::vector<emulator::KeyboardMatrix> SessionFrames(c64emu::KeyTyper& typer, int frames, const char* held) {
  std::vector<emulator::KeyboardMatrix> seen;
  bool shiftSeen = held != nullptr && std::string(held).find("SHIFT") != std::string::npos;
  for (int i = 0; i < frames; i++) {
    typer.Step(shiftSeen);
    emulator::KeyboardMatrix matrix;
    if (held != nullptr) matrix.Press(KeyByName(held).value());
    typer.Apply(matrix);
    shiftSeen = matrix.IsPressed(emulator::LeftShiftKey) || matrix.IsPressed(KeyByName("RSHIFT").value());
    seen.push_back(matrix);
  }
  return seen;
}

// Each frame as a line: the keys down ("-" for none), SHIFT as "^".
std::string Timeline(const std::vector<emulator::KeyboardMatrix>& frames, const std::vector<std::string>& keys) {
  std::string line;
  for (const auto& frame : frames) {
    std::string down;
    if (frame.IsPressed(emulator::LeftShiftKey) || frame.IsPressed(KeyByName("RSHIFT").value())) down += "^";
    for (const std::string& key : keys)
      if (frame.IsPressed(KeyByName(key).value())) down += key;
    line += (down.empty() ? "-" : down) + " ";
  }
  return line;
}

TEST(KeyTyper, HoldsEachKeyTwoFramesAndSettlesShiftOrARepeatedKeyFirst) {
  const struct {
    const char* Text;
    const char* Held;  // a PC key held all along (its C64 key)
    bool LowerCase;
    const char* Expected;
  } cases[] = {
      // Different keys with the same SHIFT follow at once: a character in two frames, and the
      // first one is down in the very frame it was typed.
      {"AB", nullptr, false, "A A B B - "},
      // The same key again: one frame up between, or the C64 sees it held on.
      {"AA", nullptr, false, "A A - A A - "},
      // SHIFT changes: one frame with SHIFT as the next character needs it and no key down, so
      // no scan pairs a key with the SHIFT of its neighbour.
      {"A\"", nullptr, false, "A A ^ ^2 ^2 - "},
      // The PC's SHIFT is held: '"' needs it anyway, '*' is unshifted, so it is let go first;
      // afterwards the PC's SHIFT is the C64's again.
      {"\"*", "LSHIFT", false, "^2 ^2 - ASTERISK ASTERISK ^ "},
      // The C64 in its lower-case set: a capital is SHIFT and the letter.
      {"aB", nullptr, true, "A A ^ ^B ^B - "},
      {"aB", nullptr, false, "A A B B - "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    c64emu::KeyTyper typer;
    for (const char* p = c.Text; *p != '\0'; ++p) ASSERT_TRUE(typer.Type(*p, c.LowerCase));
    const std::string expected = c.Expected;
    const int frames = int(std::count(expected.begin(), expected.end(), ' '));
    EXPECT_EQ(Timeline(SessionFrames(typer, frames, c.Held), {"A", "B", "2", "ASTERISK"}), expected);
    EXPECT_TRUE(typer.Idle());
  }
}

TEST(KeyTyper, RefusesCharactersWithoutAKeyAndAFullQueue) {
  c64emu::KeyTyper typer;
  EXPECT_FALSE(typer.Type('\x01'));
  EXPECT_FALSE(typer.Type('~'));
  EXPECT_FALSE(typer.Type('{'));
  EXPECT_TRUE(typer.Type('|'));  // the C64's bar: SHIFT and minus
  typer.Clear();
  for (size_t i = 0; i < c64emu::KeyTyper::Capacity; i++) ASSERT_TRUE(typer.Type('A'));
  EXPECT_FALSE(typer.Type('A'));
  typer.Clear();
  EXPECT_TRUE(typer.Idle());
}

TEST(ProgramFile, LoadAddressAndLimits) {
  const struct {
    std::vector<uint8_t> File;
    bool Ok;
    uint16_t Start, End;
  } cases[] = {
      {{0x01, 0x08, 0xAA, 0xBB}, true, 0x0801, 0x0803},
      {{0xFF, 0xFF, 0x12}, true, 0xFFFF, 0x0000},  // the last byte of memory: End wraps
      {{0xFF, 0xFF, 0x12, 0x34}, false, 0, 0},     // one byte past it
      {{0x01, 0x08}, false, 0, 0},                 // an address and nothing
      {{}, false, 0, 0},
  };
  for (const auto& c : cases) {
    c64emu::ProgramFile program;
    std::string error;
    EXPECT_EQ(c64emu::ParseProgramFile(c.File, program, &error), c.Ok) << c.File.size();
    if (!c.Ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(program.Start, c.Start);
    EXPECT_EQ(program.End, c.End);
    EXPECT_EQ(program.Bytes.size(), c.File.size() - 2);
  }
}

TEST(WindowInput, KeyMessagesWaitForTheTyperAndCharactersForTheQueue) {
  c64emu::WindowInput input;
  input.Add({true, 'A', {}});
  input.Add({false, 0, {0x100, 0x0D, 0}});  // RETURN down
  input.Add({true, 'B', {}});
  std::string order;
  bool typerIdle = false, queueEmpty = true;
  auto handOn = [&] {
    input.HandOn([&] { return typerIdle; }, [&] { return queueEmpty; },
                 [&](const c64emu::PostedMessage&) { order += "<ret>", queueEmpty = false; },
                 [&](char c) { order += c, typerIdle = false; });
  };
  handOn();
  EXPECT_EQ(order, "A");  // RETURN waits: A is still being typed
  typerIdle = true;
  handOn();
  EXPECT_EQ(order, "A<ret>");  // B waits: RETURN is still in the posted-key queue
  queueEmpty = true;
  handOn();
  EXPECT_EQ(order, "A<ret>B");
}

TEST(Petscii, PastedTextBecomesWhatTheC64Shows) {
  using Codes = std::vector<uint8_t>;
  const struct {
    const char* Text;
    bool LowerCase;
    Codes Expected;
    const char* Refused;
  } cases[] = {
      // Upper-case set: both cases are the plain letters (BASIC's keywords); lower-case set: a
      // capital is the shifted letter.
      {"Print", false, {'P', 'R', 'I', 'N', 'T'}, ""},
      {"Print", true, {0xD0, 'R', 'I', 'N', 'T'}, ""},
      // Newlines of every system are one RETURN each; a tab is a space.
      {"1\r\n2\n3\r4\t5", false, {'1', 0x0D, '2', 0x0D, '3', 0x0D, '4', ' ', '5'}, ""},
      // Web pages' quotes, dashes, spaces and ellipsis; the pound sign and pi are the C64's own.
      {"\u201CA\u201D \u2013\u00A0\u2019\u2026 \u00A3\u03C0", false,
       {'"', 'A', '"', ' ', '-', ' ', '\'', '.', '.', '.', ' ', 0x5C, 0xFF}, ""},
      // The C64's arrows and bar; what it lacks is left out and named once.
      {"^_|{x}~`{", false, {0x5E, 0x5F, 0xDD, 'X'}, "{}~`"},
      // Broken UTF-8 is no character: left out, the rest typed.
      {"A\xC3(\xE2\x82", false, {'A', '('}, "\xC3\xE2\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const c64emu::PetsciiText petscii = c64emu::ToPetscii(c.Text, c.LowerCase);
    EXPECT_EQ(petscii.Codes, c.Expected);
    EXPECT_EQ(petscii.Refused, c.Refused);
  }
}

// The paste goes into the KERNAL's keyboard buffer, as much as it holds, only when the C64 has
// emptied it.
TEST(PasteTyper, FillsTheKeyboardBufferWhenItIsEmpty) {
  auto board = std::make_unique<emulator::C64Board>();
  auto& ram = board->Memory.Ram;
  ram[c64emu::PasteTyper::SizeAddress] = 10;
  c64emu::PasteTyper paste;
  const std::vector<uint8_t> text(25, 'A');
  EXPECT_EQ(paste.Add(text.data(), text.size()), 25u);
  for (const size_t expected : {10u, 10u, 5u}) {
    paste.Frame(*board);
    EXPECT_EQ(ram[c64emu::PasteTyper::CountAddress], expected);
    paste.Frame(*board);  // not yet taken: left alone
    EXPECT_EQ(ram[c64emu::PasteTyper::CountAddress], expected);
    ram[c64emu::PasteTyper::CountAddress] = 0;  // the editor took it all
  }
  EXPECT_TRUE(paste.Idle());
  // A buffer size the program set out of bounds is kept within the KERNAL's ten bytes.
  ram[c64emu::PasteTyper::SizeAddress] = 200;
  paste.Add(text.data(), text.size());
  paste.Frame(*board);
  EXPECT_EQ(ram[c64emu::PasteTyper::CountAddress], 10u);
  EXPECT_EQ(ram[c64emu::PasteTyper::BufferAddress + 10], 0u);
}

}  // namespace
