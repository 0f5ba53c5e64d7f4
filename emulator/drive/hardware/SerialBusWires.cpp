/*
 * Keeps the drives in step with the C64 and merges what each side pulls. CatchUp runs the drives
 * to a point in time; ComputerDrives, ClockPulled and DataPulled run nothing themselves, so they
 * work on the state the last CatchUp left. Drives that stay quiet long enough are skipped until
 * WakeAll.
 */
#include "emulator/drive/hardware/SerialBusWires.h"

#include <algorithm>

#include "emulator/drive/hardware/DriveBoard.h"

namespace emulator {

void SerialBusWires::Connect(DriveBoard& drive, uint64_t now) {
  Disconnect(drive);
  // Bus time minus drive time. Unsigned wrap does no harm: with the bus at 100 and the drive at
  // 300, CatchUp's `target - Offset` still yields 300.
  Drives.push_back({&drive, DriveCycleOf(now) - drive.Cycles()});
  drive.Attach(this);
  drive.AtnChanged(ComputerAtn);
}

void SerialBusWires::Disconnect(DriveBoard& drive) {
  std::erase_if(Drives, [&](const Connected& c) { return c.Drive == &drive; });
  drive.Attach(nullptr);
}

bool SerialBusWires::Quiet(const Connected& c) const {
  return !c.Drive->MotorOn() && !c.Drive->LedLit() && !ComputerAtn && !ComputerClock && !ComputerData &&
         !c.Drive->PullsClock() && !c.Drive->PullsData(false);
}

void SerialBusWires::CatchUp(uint64_t cycle) {
  const uint64_t target = DriveCycleOf(cycle);
  LastTarget = target;
  for (auto& c : Drives) {
    if (c.Sleeping) continue;
    c.Drive->RunUntil(target - c.Offset);
    if (!Quiet(c)) {
      c.IdleSince = 0;
    } else if (c.IdleSince == 0) {
      c.IdleSince = target;
    } else if (target - c.IdleSince >= SleepAfter) {
      c.Sleeping = true;
    }
  }
}

void SerialBusWires::WakeAll() {
  for (auto& c : Drives) {
    c.IdleSince = 0;
    if (!c.Sleeping) continue;
    c.Sleeping = false;
    // Leaves the slept time out: a drive stopped at 500000 and woken at 800000 gets offset 300000
    // and has nothing to make up.
    c.Offset = LastTarget - c.Drive->Cycles();  // its clock goes on from where it stopped
  }
}

bool SerialBusWires::Asleep(const DriveBoard& drive) const {
  return std::any_of(Drives.begin(), Drives.end(), [&](const Connected& c) { return c.Drive == &drive && c.Sleeping; });
}

void SerialBusWires::ComputerDrives(uint8_t ownA) {
  ComputerClock = (ownA & 0x10) != 0;
  ComputerData = (ownA & 0x20) != 0;
  const bool atn = (ownA & 0x08) != 0;
  if (ComputerClock || ComputerData || atn) WakeAll();
  // Only a change of ATN is passed on to the drives.
  if (atn == ComputerAtn) return;
  ComputerAtn = atn;
  for (auto& c : Drives) c.Drive->AtnChanged(atn);
}

bool SerialBusWires::ClockPulled() const {
  return std::any_of(Drives.begin(), Drives.end(), [](const Connected& c) { return c.Drive->PullsClock(); });
}

bool SerialBusWires::DataPulled() const {
  return std::any_of(Drives.begin(), Drives.end(),
                     [this](const Connected& c) { return c.Drive->PullsData(ComputerAtn); });
}

void SerialBusWires::Reset() {
  WakeAll();
  for (auto& c : Drives) c.Drive->Reset();
}

}  // namespace emulator
