#pragma once
// The 1541's mechanics and read/write electronics: the disk turning at 300 rpm under a head
// that the stepper moves in half tracks, the bit stream shifted through the read shift
// register (ten or more one bits in a row are SYNC), a byte ready after every eight bits
// outside a SYNC, and in write mode the byte from the write latch shifted onto the disk.
//
// One turn is 200 000 drive cycles whatever the track holds, so the bits of a track pass at
// the rate it was written: a standard track in zone 3 gives a byte every 26 cycles, in
// zone 0 every 32. The density bits choose the rate only for what is written on a track
// that holds nothing yet; a track written at another density than it is read with still
// reads (the real drive would read garbage there).
#include <cstdint>

#include "emulator/drive/hardware/GcrDisk.h"

namespace emulator {

class DiskMechanics {
 public:
  static constexpr uint32_t CyclesPerTurn = 200000;
  static constexpr int FirstHalfTrack = 0;  // index of track 1; the head bumps there
  static constexpr int LastHalfTrack = GcrDisk::HalfTracks - 1;

  // The disk the head reads (null: none); write-protected disks ignore the write current.
  void Insert(GcrDisk* disk, bool writeProtected);
  void Eject() { Insert(nullptr, false); }
  GcrDisk* Disk() const { return Media; }

  // The stepper's phase (0-3 from VIA 2's PB0-PB1): one phase on moves the head half a track.
  void SetPhase(int phase);
  void SetDensity(int zone) { Density = zone & 3; }
  void SetWriteMode(bool writing);
  void SetHalfTrack(int index);
  int HalfTrack() const { return Head; }

  // One cycle with the motor on. True when a byte is ready (read or written).
  bool Rotate() {
    if (--BitCountdown != 0) return false;
    Fraction = Fraction + BitSpan * TrackBits - CyclesPerTurn;
    const bool ready = NextBit();
    ScheduleBit();
    return ready;
  }

  bool Sync() const { return InSync; }
  bool WriteProtected() const { return Protected || !Media; }
  // The last byte read (what VIA 2's port A shows).
  uint8_t ReadLatch() const { return LastByte; }
  // The byte to write next (VIA 2's port A as an output).
  void SetWriteLatch(uint8_t value) { WriteLatch = value; }

 private:
  bool NextBit();
  bool WriteBit(uint32_t at);
  void SelectTrack();
  // The cycles until the next bit: a bit passes each time the turn's share of the track's
  // bits (TrackBits per cycle) adds up to a whole turn.
  // Fraction stays below TrackBits after a bit, so the count is the turn's whole cycles per
  // bit or one more (no division in the loop).
  void ScheduleBit() {
    BitSpan = Fraction < TurnRemainder ? TurnQuotient + 1 : TurnQuotient;
    BitCountdown = BitSpan;
  }
  GcrTrack* Current() { return Media ? &Media->Track(Head) : nullptr; }

  GcrDisk* Media = nullptr;
  bool Protected = false;
  int Head = 2 * 17;  // track 18
  int Phase = 0;
  int Density = 3;
  bool Writing = false;
  uint32_t TrackBits = GcrDisk::TrackBytesOfZone(0) * 8;
  uint32_t Fraction = 0;  // turn fraction since the last bit, in TrackBits per cycle
  uint32_t BitCountdown = 1, BitSpan = 1;
  uint32_t TurnQuotient = CyclesPerTurn / (GcrDisk::TrackBytesOfZone(0) * 8);
  uint32_t TurnRemainder = CyclesPerTurn % (GcrDisk::TrackBytesOfZone(0) * 8);
  uint32_t Position = 0;          // bit under the head
  const uint8_t* Bits = nullptr;  // the track's bytes; null: nothing written there
  int Ones = 0;
  bool InSync = false;
  int BitCount = 0;
  uint8_t Shift = 0;
  uint8_t LastByte = 0;
  uint8_t WriteLatch = 0x55;
  uint8_t WriteShift = 0x55;
};

}  // namespace emulator
