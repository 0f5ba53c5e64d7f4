#pragma once
// A disk as the head sees it: for each half track the bit stream that passes under it in one
// turn, and the speed zone it was written in. Whole tracks 1-42 are the even half tracks
// 2-84 (half track n is track n/2); the rest stay empty (no flux: reads as zero bits).
//
// The D64 layout is the one the 1541 formats: per sector a SYNC, the header block (ID mark
// $08, checksum, sector, track, the two ID bytes, two $0F), a gap of $55, a SYNC, the data
// block (mark $07, 256 bytes, checksum, two $00) in GCR, then a gap up to the next sector;
// the gaps fill the track to its length in its zone (7692, 7142, 6666 and 6250 bytes). The
// error bytes of a D64 are written as the faults they name, so a protection check that
// expects them finds them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "emulator/drive/D64Image.h"

namespace emulator {

struct GcrTrack {
  std::vector<uint8_t> Bytes;  // MSB first; empty: nothing written
  uint8_t Zone = 0;            // 0-3: 32, 30, 28 or 26 cycles a byte (zone 3 is the fastest)
};

// One sector that did not read back from the bit stream, and why (a DOS error number).
struct SectorFault {
  int Track = 0;
  int Sector = 0;
  int Error = 0;  // 20 header not found, 22 data block not found, 23 checksum, 27 header checksum
};

class GcrDisk {
 public:
  static constexpr int HalfTracks = 84;
  static constexpr int MaxTrackBytes = 7928;  // the longest a G64 track may be

  // Zone of a whole track as the 1541 writes it (3 for tracks 1-17, ... 0 for 31 and up).
  static int ZoneOfTrack(int track);
  // Bytes in one turn of a track written in a zone.
  static int TrackBytesOfZone(int zone);
  // Drive cycles a byte takes in a zone.
  static int CyclesPerByte(int zone) { return 32 - 2 * zone; }

  // The stream a 1541 would have written for the image (with its error bytes as faults).
  static GcrDisk FromD64(const D64Image& image);
  // Reads every sector of tracks 1-35 back into `image`. Sectors that do not decode keep
  // their old contents and are listed in `faults`; true when there are none.
  bool ToD64(D64Image& image, std::vector<SectorFault>* faults) const;

  // Half track 0-83 (index = half track number - 2 for track 1 = index 0).
  GcrTrack& Track(int index) { return Tracks[index]; }
  const GcrTrack& Track(int index) const { return Tracks[index]; }
  static int IndexOfTrack(int track) { return 2 * (track - 1); }

  bool Modified = false;  // the stream was written since it was made or read

 private:
  std::array<GcrTrack, HalfTracks> Tracks;
};

// Builds one standard track; `errors` is the D64 error byte of each sector (0 or 1: fine).
GcrTrack LayOutTrack(int track, const uint8_t id[2], const uint8_t* const* sectors, const uint8_t* errors);

// Finds and decodes the sectors of a track stream. `found[s]` gets the data of sector s when
// both blocks decode; `error[s]` the DOS error number of a sector that does not (0 when fine).
void ReadTrack(const GcrTrack& stream, int track, std::vector<std::array<uint8_t, 256>>& data,
               std::vector<int>& error);

}  // namespace emulator
