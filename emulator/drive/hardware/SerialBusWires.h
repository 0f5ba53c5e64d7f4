#pragma once
// The serial bus at the signal level: ATN, CLOCK and DATA as open-collector lines between
// the C64's CIA 2 and the drives' VIA 1. A line is low while any side pulls it. The drives
// run behind the C64 and are brought up to its cycle (converted to their 1 MHz clock) before
// the C64 reads or changes the lines, so each side sees the other's change in the next cycle.
//
// A drive sleeps while nothing goes on: motor and LED off and every line released for
// SleepAfter cycles. Its processor then stops (its clock with it) until a line is pulled or
// the bus is reset, so a C64 that leaves the disk alone costs what it costs without the drive.
#include <cstdint>
#include <vector>

#include "emulator/chips/C64Board.h"

namespace emulator {

class DriveBoard;

class SerialBusWires : public SerialBusDevices {
 public:
  static constexpr uint64_t C64CyclesPerSecond = C64Board::CyclesPerSecond;
  static constexpr uint64_t DriveCyclesPerSecond = 1000000;
  static constexpr uint64_t SleepAfter = 100000;

  // The drive cycle that C64 cycle `cycle` falls in (both counted from zero together).
  static uint64_t DriveCycleOf(uint64_t cycle) {
    return cycle / C64CyclesPerSecond * DriveCyclesPerSecond +
           cycle % C64CyclesPerSecond * DriveCyclesPerSecond / C64CyclesPerSecond;
  }

  // Puts a drive on the bus at the C64's cycle `now`; from then on both run in step.
  void Connect(DriveBoard& drive, uint64_t now);
  void Disconnect(DriveBoard& drive);
  bool Empty() const { return Drives.empty(); }
  bool Asleep(const DriveBoard& drive) const;

  // The C64's side.
  void CatchUp(uint64_t cycle) override;
  void ComputerDrives(uint8_t ownA) override;
  bool ClockPulled() const override;
  bool DataPulled() const override;
  void Reset() override;

  // The lines as everyone sees them (true: low).
  bool AtnLow() const { return ComputerAtn; }
  bool ClockLow() const { return ComputerClock || ClockPulled(); }
  bool DataLow() const { return ComputerData || DataPulled(); }

 private:
  struct Connected {
    DriveBoard* Drive;
    uint64_t Offset;         // drive cycles the C64 had run before the drive came (or slept)
    uint64_t IdleSince = 0;  // bus cycle (in drive cycles) from which all was quiet; 0: busy
    bool Sleeping = false;
  };
  bool Quiet(const Connected& c) const;
  void WakeAll();
  std::vector<Connected> Drives;
  uint64_t LastTarget = 0;  // the drive cycle of the last catch-up
  bool ComputerAtn = false, ComputerClock = false, ComputerData = false;
};

}  // namespace emulator
