// The parts behind starting and typing in the window: the key typer's timing and shifts, the
// program-file reader's limits and the window's typed order.
#include <gtest/gtest.h>

#include "emulator/c64emu/Autostart.h"
#include "emulator/c64emu/KeyTyper.h"
#include "emulator/c64emu/WindowInput.h"

namespace {

using emulator::KeyByName;

// The matrix the typer leaves over a matrix with `held` pressed, frame by frame.
std::vector<emulator::KeyboardMatrix> TypedFrames(c64emu::KeyTyper& typer, int frames, const char* held) {
  std::vector<emulator::KeyboardMatrix> seen;
  for (int i = 0; i < frames; i++) {
    typer.Step();
    emulator::KeyboardMatrix matrix;
    if (held != nullptr) matrix.Press(KeyByName(held).value());
    typer.Apply(matrix);
    seen.push_back(matrix);
  }
  return seen;
}

TEST(KeyTyper, HoldsEachCharacterThenLetsGoWithShiftAsTheCharacterNeedsIt) {
  c64emu::KeyTyper typer;
  ASSERT_TRUE(typer.Type("\"*"));
  // The PC's shift is down all the time (the C64 sees its LSHIFT): '"' is SHIFT+2 whatever,
  // '*' is the unshifted asterisk key, so the held SHIFT is let go while it is typed. Each
  // character first arranges SHIFT for one frame with no key down, so that no scan of the
  // matrix can pair the key with the SHIFT before it.
  auto frames = TypedFrames(typer, 14, "LSHIFT");
  const auto two = KeyByName("2").value(), star = KeyByName("ASTERISK").value();
  EXPECT_FALSE(frames[0].IsPressed(two));
  EXPECT_TRUE(frames[0].IsPressed(emulator::LeftShiftKey));
  for (int i = 1; i <= emulator::KeyDownFrames; i++) {
    EXPECT_TRUE(frames[i].IsPressed(two) && frames[i].IsPressed(emulator::LeftShiftKey)) << i;
  }
  for (int i = 1 + emulator::KeyDownFrames; i < 1 + emulator::KeyDownFrames + emulator::KeyUpFrames; i++)
    EXPECT_FALSE(frames[i].IsPressed(two) || frames[i].IsPressed(star)) << i;
  const int starSettle = 1 + emulator::KeyDownFrames + emulator::KeyUpFrames;
  for (const int i : {starSettle, starSettle + 1}) {
    EXPECT_EQ(frames[i].IsPressed(star), i == starSettle + 1) << i;
    EXPECT_FALSE(frames[i].IsPressed(emulator::LeftShiftKey)) << i;
    EXPECT_FALSE(frames[i].IsPressed(KeyByName("RSHIFT").value())) << i;
  }
  EXPECT_TRUE(frames.back().IsPressed(emulator::LeftShiftKey)) << "the PC's shift again once typed";
  EXPECT_TRUE(typer.Idle());
}

TEST(KeyTyper, RefusesCharactersWithoutAKeyAndAFullQueue) {
  c64emu::KeyTyper typer;
  EXPECT_FALSE(typer.Type('\x01'));
  EXPECT_FALSE(typer.Type('~'));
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

}  // namespace
