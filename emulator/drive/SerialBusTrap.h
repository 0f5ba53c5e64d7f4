#pragma once
// Serves drive 8 where the KERNAL enters its serial bus routines. When the CPU is about to
// fetch an opcode at one of these addresses with the KERNAL ROM banked in, and the call is for
// our drive, the routine's work is done here instead: the drive gets the bus call at once,
// then the CPU waits at the entry address for as long as the transfer lasts (DrivePacing);
// the VIC and CIAs keep running and interrupts are taken and return there, as during a real
// transfer. At the end A, ST ($90) and carry are set as the routine leaves them and the CPU
// returns as RTS would. Calls for other devices, or while the drive is off, run the ROM code.
//
// Routine conventions: TALK/LISTEN take the device in A; SECOND/TKSA take $60|SA (data),
// $E0|SA (close), $F0|SA (open); CIOUT sends A; ACPTR returns the byte in A, with ST bit 6 on
// the last byte and ST bits 1 and 6 when the drive has nothing to send. Carry is cleared.
#include <cstdint>

#include "emulator/chips/KernalTrap.h"
#include "emulator/drive/DrivePacing.h"

namespace emulator {

class Drive1541;

class SerialBusTrap final : public KernalTrap {
 public:
  static constexpr uint16_t Talk = 0xED09, Listen = 0xED0C, Second = 0xEDB9, Tksa = 0xEDC7, Ciout = 0xEDDD,
                            Untalk = 0xEDEF, Unlisten = 0xEDFE, Acptr = 0xEE13;
  static constexpr uint16_t StatusAddress = 0x90;

  explicit SerialBusTrap(Drive1541& drive) : KernalTrap(Talk, Acptr), Drive(drive) {}

  bool Serve(C64Board& board) override;
  // The C64's reset: any routine in progress is forgotten, and the drive resets.
  void Reset() override;

  Drive1541& Drive;

 private:
  enum class Routine { None, Talk, Listen, Second, Tksa, Ciout, Untalk, Unlisten, Acptr };
  static Routine RoutineAt(uint16_t pc);
  bool Start(C64Board& board, Routine routine);
  void Finish(C64Board& board);

  DrivePacing Pacing;
  bool Addressed = false;  // the last TALK or LISTEN was for our drive
  // The routine in progress.
  Routine Running = Routine::None;
  uint16_t EntryPc = 0;
  uint8_t EntryStack = 0;
  uint64_t DoneAt = 0;
  uint8_t ResultA = 0;
  uint8_t StatusBits = 0;
  bool SetA = false;
};

}  // namespace emulator
