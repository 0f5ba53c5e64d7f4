#include "emulator/drive/hardware/DiskMechanics.h"

namespace emulator {

void DiskMechanics::Insert(GcrDisk* disk, bool writeProtected) {
  Media = disk;
  Protected = writeProtected;
  SelectTrack();
}

void DiskMechanics::SetPhase(int phase) {
  phase &= 3;
  const int step = (phase - Phase) & 3;
  Phase = phase;
  if (step == 1) SetHalfTrack(Head + 1);
  if (step == 3) SetHalfTrack(Head - 1);  // at track 1 the head bumps against its stop
}

void DiskMechanics::SetHalfTrack(int index) {
  if (index < FirstHalfTrack) index = FirstHalfTrack;
  if (index > LastHalfTrack) index = LastHalfTrack;
  if (index == Head) return;
  Head = index;
  SelectTrack();
}

// The new track's bit under the head is at the same angle as the old one's.
void DiskMechanics::SelectTrack() {
  const GcrTrack* track = Current();
  Bits = track && !track->Bytes.empty() ? track->Bytes.data() : nullptr;
  const uint32_t bits = track && !track->Bytes.empty() ? static_cast<uint32_t>(track->Bytes.size() * 8)
                                                        : GcrDisk::TrackBytesOfZone(Density) * 8u;
  Position = static_cast<uint32_t>(static_cast<uint64_t>(Position) * bits / TrackBits);
  if (Position >= bits) Position = 0;
  // The part of a bit already passed carries over to the new track.
  const uint64_t passed = static_cast<uint64_t>(Fraction + (BitSpan - BitCountdown) * TrackBits) * bits / TrackBits;
  TrackBits = bits;
  TurnQuotient = CyclesPerTurn / bits;
  TurnRemainder = CyclesPerTurn % bits;
  Fraction = static_cast<uint32_t>(passed % bits);
  ScheduleBit();
}

// The bit counter runs on across the switch, as in the drive: the write latch goes into the
// shift register at the next byte boundary, what is shifted out before it is what was read.
void DiskMechanics::SetWriteMode(bool writing) {
  if (writing == Writing) return;
  Writing = writing;
  InSync = false;
  Ones = 0;
  if (writing) WriteShift = Shift;
}

bool DiskMechanics::NextBit() {
  const uint32_t at = Position;
  if (++Position >= TrackBits) Position = 0;
  if (Writing) return WriteBit(at);
  const bool bit = Bits && ((Bits[at >> 3] >> (7 - (at & 7))) & 1);
  Shift = static_cast<uint8_t>(Shift << 1 | (bit ? 1 : 0));
  if (bit) {
    InSync = ++Ones >= 10;
  } else {
    Ones = 0;
    InSync = false;
  }
  if (InSync) {
    BitCount = 0;
    return false;
  }
  if (++BitCount < 8) return false;
  BitCount = 0;
  LastByte = Shift;
  return true;
}

bool DiskMechanics::WriteBit(uint32_t at) {
  GcrTrack* track = Current();
  const bool bit = (WriteShift & 0x80) != 0;
  WriteShift = static_cast<uint8_t>(WriteShift << 1);
  if (track && !Protected) {
    if (track->Bytes.empty()) {
      track->Bytes.assign(TrackBits / 8, 0);
      track->Zone = static_cast<uint8_t>(Density);
      Bits = track->Bytes.data();
    }
    uint8_t& byte = track->Bytes[at >> 3];
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (at & 7));
    byte = static_cast<uint8_t>(bit ? (byte | mask) : (byte & ~mask));
    Media->Modified = true;
  }
  if (++BitCount < 8) return false;
  BitCount = 0;
  WriteShift = WriteLatch;
  return true;
}

}  // namespace emulator
