#pragma once
// The C64 board: the 6510 on a bus that ties memory, VIC-II, two CIAs and the SID
// together. Every CPU bus call is one system cycle; the board clocks the chips once per
// call and holds a read while the VIC pulls BA low (writes go through, as on the 6510).
#include <cstdint>
#include <string>

#include "emulator/chips/Cia6526.h"
#include "emulator/chips/Cpu6510.h"
#include "emulator/chips/KernalTrap.h"
#include "emulator/chips/Keyboard.h"
#include "emulator/chips/Memory.h"
#include "emulator/chips/Sid6581.h"
#include "emulator/chips/Vic6569.h"

namespace emulator {

// Devices on the serial bus at the signal level (drives with their own processors). They run
// behind the C64 and are brought up to its cycle before it looks at or changes the lines.
class SerialBusDevices {
 public:
  virtual ~SerialBusDevices() = default;
  virtual void CatchUp(uint64_t cycle) = 0;
  virtual void ComputerDrives(uint8_t ownA) = 0;  // CIA2's port A as the C64 now drives it
  virtual bool ClockPulled() const = 0;
  virtual bool DataPulled() const = 0;
  virtual void Reset() = 0;  // the bus's reset line
};

// CIA2's ports: VIC bank on PA0/PA1, the serial bus on PA3-PA7 (outputs inverted by the
// line drivers, so a set output bit pulls its line low), the user port idle.
class SerialBusLines : public CiaPortLines {
 public:
  uint8_t PortA(uint8_t ownA, uint8_t ownB) override;
  uint8_t PortB(uint8_t, uint8_t ownB) override { return ownB; }

  SerialBusDevices* Devices = nullptr;
  const uint64_t* Now = nullptr;  // the board's cycle
};

class C64Board {
 public:
  static constexpr uint32_t CyclesPerSecond = 985248;
  static constexpr uint32_t CyclesPerTodPulse = CyclesPerSecond / 50;  // mains-driven TOD input
  static constexpr uint32_t RestorePulseCycles = 100;                  // the RESTORE monoflop's NMI pulse

  C64Board();
  C64Board(const C64Board&) = delete;
  C64Board& operator=(const C64Board&) = delete;

  bool SetRoms(const RomImages& roms, std::string* error) { return Memory.SetRoms(roms, error); }
  // The reset line: every chip and the CPU start again, and so does the drive on the serial
  // bus; RAM keeps its contents.
  void Reset();
  // Runs until the VIC has completed a frame (the raster wrapped to line 0).
  void RunFrame();
  const uint8_t* Frame() const { return Vic.Frame(); }
  void SetCiaModel(CiaModel model) {
    Cia1.SetModel(model);
    Cia2.SetModel(model);
  }
  void PressRestore() { RestoreNmiEnd = Cycle + RestorePulseCycles; }

  // The CPU's bus.
  uint8_t Read(uint16_t address) {
    while (Vic.BaIsLow()) Tick();
    uint8_t value;
    if (address < 2) {
      value = Memory.ReadPort(address, Cycle);
    } else if (const uint8_t* page = Memory.ReadPage(address)) {
      value = page[address & 0xFF];
    } else {
      value = ReadIo(address);
    }
    Tick();
    return value;
  }
  void Write(uint16_t address, uint8_t value) {
    if (address < 2) {
      Memory.WritePort(address, value, Cycle);
    } else if (uint8_t* page = Memory.WritePage(address)) {
      page[address & 0xFF] = value;
    } else {
      WriteIo(address, value);
    }
    Tick();
  }
  bool IrqLine() const { return Vic.Irq() || Cia1.Irq(); }
  bool NmiLine() const { return Cia2.Irq() || Cycle < RestoreNmiEnd; }

  // One system cycle for every chip.
  void Tick() {
    Vic.Clock();
    Cia1.Clock();
    Cia2.Clock();
    ++Cycle;
    if (--TodCountdown == 0) {
      TodCountdown = CyclesPerTodPulse;
      Cia1.TodPulse();
      Cia2.TodPulse();
    }
  }

  C64Memory Memory;
  Vic6569 Vic;
  KeyboardMatrix Keyboard;
  SerialBusLines SerialBus;
  Cia6526 Cia1{&Keyboard};
  Cia6526 Cia2{&SerialBus};
  Sid6581 Sid;
  Cpu6510<C64Board> Cpu{*this};
  uint64_t Cycle = 0;  // system cycles since construction
  // The last value written to $D7FF, where test programs post their verdict (a register
  // test harnesses provide; the machine itself ignores it); -1 before any write.
  static constexpr uint16_t DebugRegister = 0xD7FF;
  int LastDebugWrite = -1;
  // Drive 8, served where the KERNAL enters its serial bus routines; null: no drive.
  KernalTrap* BusTrap = nullptr;

 private:
  uint8_t ReadIo(uint16_t address);
  void WriteIo(uint16_t address, uint8_t value);
  void UpdateVicBank();

  uint32_t TodCountdown = CyclesPerTodPulse;
  uint64_t RestoreNmiEnd = 0;
};

}  // namespace emulator
