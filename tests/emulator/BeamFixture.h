#pragma once
// A machine set up by the setup program and then driven by hand, cycle by cycle: the test
// makes the CPU's bus accesses itself at the line and cycle it names, so each case shows
// exactly when in the line the VIC takes a register change.
#include "tests/emulator/MachineFixture.h"

namespace emulator::test {

class BeamTest : public SetupTest {
 protected:
  // Clocks the machine until the VIC is in `cycle` (1-63) of raster line `line`, so that the
  // next bus access falls in that cycle's second half.
  void AdvanceTo(int line, int cycle) {
    while (Board->Vic.RasterLine() != line || Board->Vic.RasterCycle() != cycle) Board->Tick();
  }
  void WriteAt(int line, int cycle, uint16_t address, uint8_t value) {
    AdvanceTo(line, cycle);
    Board->Write(address, value);
  }
  uint8_t ReadAt(int line, int cycle, uint16_t address) {
    AdvanceTo(line, cycle);
    return Board->Read(address);
  }
  // Runs on to the end of the frame, which is then complete in Frame().
  void FinishFrame() {
    Board->Vic.FrameReady = false;
    while (!Board->Vic.FrameReady) Board->Tick();
  }
  // The frame column at which cycle `cycle` of a line begins: cycle 13 is the first to draw
  // inside the frame, cycle 16 draws the first pixels of the display window (column 32).
  static constexpr int CycleColumn(int cycle) { return 8 * cycle - 100; }
};

}  // namespace emulator::test
