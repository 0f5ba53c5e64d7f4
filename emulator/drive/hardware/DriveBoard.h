#pragma once
// A 1541 as hardware: the 6502 at 1 MHz with 2 KiB of RAM at $0000, the 16 KiB ROM at $C000
// (seen again at $8000), VIA 1 at $1800 on the serial bus and VIA 2 at $1C00 on the disk
// mechanics. The VIAs are seen again through $1BFF and $1FFF; A13 and A14 are not decoded.
//
// VIA 1, port B: PB0 DATA IN, PB1 DATA OUT, PB2 CLOCK IN, PB3 CLOCK OUT, PB4 ATN ACK,
//   PB5/PB6 the device number jumpers (8 + their value), PB7 ATN IN; CA1 is ATN IN. The
//   inputs read 1 while their line is low; an output at 1 pulls its line low. DATA is also
//   pulled while ATN IN and ATN ACK differ: the drive's answer to ATN without its processor.
// VIA 2, port B: PB0/PB1 stepper phase, PB2 motor, PB3 LED, PB4 write protect (0: protected),
//   PB5/PB6 density, PB7 SYNC (0 while in one). Port A is the byte read or to write, CA1
//   byte ready, CA2 lets byte ready through to the processor's SO pin (V flag), CB2 is the
//   head's mode (0: write).
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "emulator/chips/Cpu6510.h"
#include "emulator/drive/hardware/DiskMechanics.h"
#include "emulator/drive/hardware/Via6522.h"

namespace emulator {

class SerialBusWires;

class DriveBoard {
 public:
  static constexpr size_t RomSize = 16384;
  static constexpr size_t RamSize = 2048;

  explicit DriveBoard(int deviceNumber = 8);
  DriveBoard(const DriveBoard&) = delete;
  DriveBoard& operator=(const DriveBoard&) = delete;

  // A ROM for the drive's processor; false with why when it cannot run one (wrong size, or our
  // DOS-level drive's ROM, which holds texts and no code for the processor).
  bool LoadRom(std::span<const uint8_t> bytes, std::string* error);
  void Reset();
  void Attach(SerialBusWires* bus) { Bus = bus; }

  // Runs the processor until `cycle` (drive cycles). An instruction that touches VIA 1 runs
  // only once its access falls before `cycle`, so the other side of the bus has been brought
  // to that point first; others may end a few cycles beyond.
  void RunUntil(uint64_t cycle);
  uint64_t Cycles() const { return Cpu.Cycles; }

  // What the drive pulls on the serial bus, given the ATN line.
  bool PullsClock() const { return ClockOut; }
  bool PullsData(bool atnLow) const { return DataOut || (atnLow != AtnAck); }
  // The ATN line changed (VIA 1's CA1 follows it).
  void AtnChanged(bool atnLow) { Via1.SetCa1(atnLow); }

  bool LedLit() const { return (Via2.OutputB() & 0x08) != 0; }
  bool MotorOn() const { return Motor; }
  int DeviceNumber() const { return Device; }

  // The processor's bus.
  uint8_t Read(uint16_t address) {
    uint8_t value;
    if (address & 0x8000) {
      value = Rom[address & 0x3FFF];
    } else if ((address & 0x1800) == 0) {
      value = Ram[address & 0x07FF];
    } else if ((address & 0x1C00) == 0x1800) {
      value = Via1.Read(address & 0x0F);
    } else if ((address & 0x1C00) == 0x1C00) {
      value = Via2.Read(address & 0x0F);
    } else {
      value = static_cast<uint8_t>(address >> 8);  // nothing answers: the bus keeps the address
    }
    Tick();
    return value;
  }
  void Write(uint16_t address, uint8_t value) {
    if (address & 0x8000) {
    } else if ((address & 0x1800) == 0) {
      Ram[address & 0x07FF] = value;
    } else if ((address & 0x1C00) == 0x1800) {
      Via1.Write(address & 0x0F, value);
    } else if ((address & 0x1C00) == 0x1C00) {
      Via2.Write(address & 0x0F, value);
    }
    Tick();
  }
  bool IrqLine() const { return Via1.Irq() || Via2.Irq(); }
  bool NmiLine() const { return false; }
  // A read without side effects (for the debugger and the access look-ahead).
  uint8_t Peek(uint16_t address) const;

  void Tick() {
    Via1.Clock();
    Via2.Clock();
    if (Motor && Mechanics.Rotate()) ByteReady();
  }

  std::array<uint8_t, RamSize> Ram{};
  std::array<uint8_t, RomSize> Rom{};
  Via6522 Via1;
  Via6522 Via2;
  DiskMechanics Mechanics;
  Cpu6510<DriveBoard> Cpu{*this};

 private:
  struct BusPort : ViaPortLines {
    DriveBoard* Board;
    uint8_t PortB(uint8_t driven) override;
    void OutputsChanged() override;
  };
  struct DiskPort : ViaPortLines {
    DriveBoard* Board;
    uint8_t PortA(uint8_t driven) override;
    uint8_t PortB(uint8_t driven) override;
    void OutputsChanged() override;
  };

  void ByteReady();
  // Cycles from an instruction's start to its last access of VIA 1, or -1 when it has none.
  int Via1AccessOffset() const;

  int Device;
  SerialBusWires* Bus = nullptr;
  BusPort BusLines;
  DiskPort DiskLines;
  bool ClockOut = false, DataOut = false, AtnAck = false;
  bool Motor = false;
};

}  // namespace emulator
