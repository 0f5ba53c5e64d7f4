/*
 * Builds the file front to back and returns at the end to fill in three values unknown at the
 * start. begin() writes the header with eight-byte placeholders and remembers their offsets.
 * write() collects blocks in cluster_, which flushCluster() puts out as one element once its size
 * is known. finish() adds the cues and patches the segment size, the duration and the cues
 * position. The order is begin(), any number of write() calls, then finish() once.
 */
#include "recorder/WebmWriter.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace recorder {

namespace id {
// The values include the EBML length marker, so an ID takes as many bytes as its constant: 0xAE
// one, 0x4489 two, 0x1A45DFA3 four.
constexpr std::uint32_t Ebml = 0x1A45DFA3, EbmlVersion = 0x4286, EbmlReadVersion = 0x42F7,
                        EbmlMaxIdLength = 0x42F2, EbmlMaxSizeLength = 0x42F3, DocType = 0x4282,
                        DocTypeVersion = 0x4287, DocTypeReadVersion = 0x4285;
constexpr std::uint32_t Segment = 0x18538067, SeekHead = 0x114D9B74, Seek = 0x4DBB, SeekId = 0x53AB,
                        SeekPosition = 0x53AC;
constexpr std::uint32_t Info = 0x1549A966, TimecodeScale = 0x2AD7B1, Duration = 0x4489, MuxingApp = 0x4D80,
                        WritingApp = 0x5741;
constexpr std::uint32_t Tracks = 0x1654AE6B, TrackEntry = 0xAE, TrackNumber = 0xD7, TrackUid = 0x73C5,
                        TrackType = 0x83, FlagLacing = 0x9C, CodecId = 0x86, CodecPrivate = 0x63A2,
                        CodecDelay = 0x56AA, SeekPreRoll = 0x56BB, DefaultDuration = 0x23E383, Video = 0xE0,
                        PixelWidth = 0xB0, PixelHeight = 0xBA, Audio = 0xE1, SamplingFrequency = 0xB5,
                        Channels = 0x9F;
constexpr std::uint32_t Cluster = 0x1F43B675, Timecode = 0xE7, SimpleBlock = 0xA3;
constexpr std::uint32_t Cues = 0x1C53BB6B, CuePoint = 0xBB, CueTime = 0xB3, CueTrackPositions = 0xB7,
                        CueTrack = 0xF7, CueClusterPosition = 0xF1;
}  // namespace id

namespace {
constexpr std::uint64_t NsPerMs = 1'000'000;
constexpr std::uint64_t LongestClusterMs = 5000;  // well inside a block's signed 16-bit offset
constexpr const char* AppName = "c64show recorder";

// Rounds to the nearest millisecond: 16,666,667 ns becomes 17 and 33,333,333 ns becomes 33.
std::uint64_t toMs(std::uint64_t ns) {
  return (ns + NsPerMs / 2) / NsPerMs;
}
}  // namespace

long WebmWriter::tell() const {
  return std::ftell(file_);
}

// stdio buffers these bytes, so a full disk may not show here but at a later write or flush.
bool WebmWriter::put(const EbmlBuffer& buffer, std::string& error) {
  if (std::fwrite(buffer.bytes().data(), 1, buffer.size(), file_) != buffer.size()) {
    error = std::string("writing the video file failed: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// Overwrites bytes in place, so the buffer must be exactly as long as the placeholder. The
// position returns to the old end, which keeps tell() valid for whatever follows.
bool WebmWriter::patch(long offset, const EbmlBuffer& buffer, std::string& error) {
  long end = tell();
  if (std::fseek(file_, offset, SEEK_SET) != 0 || !put(buffer, error) ||
      std::fseek(file_, end, SEEK_SET) != 0) {
    // A message set by put() is kept; an empty one means that a seek failed. This relies on the
    // caller passing in an empty string.
    if (error.empty()) error = std::string("seeking in the video file failed: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// The remembered offsets are sizes of head, so they match file offsets only when the file is at
// position zero.
bool WebmWriter::begin(std::FILE* file, const WebmTracks& tracks, std::string& error) {
  file_ = file;
  EbmlBuffer head, ebml;
  ebml.putUnsigned(id::EbmlVersion, 1);
  ebml.putUnsigned(id::EbmlReadVersion, 1);
  // These limits cover what is written below: IDs of up to four bytes and sizes of up to eight.
  ebml.putUnsigned(id::EbmlMaxIdLength, 4);
  ebml.putUnsigned(id::EbmlMaxSizeLength, 8);
  ebml.putString(id::DocType, "webm");
  ebml.putUnsigned(id::DocTypeVersion, 4);
  ebml.putUnsigned(id::DocTypeReadVersion, 2);
  head.putMaster(id::Ebml, ebml);
  head.putId(id::Segment);
  // The eight-byte size form is used even for zero, so any later size fits without moving the data
  // behind it.
  segmentSizeAt_ = static_cast<long>(head.size());
  head.putSize8(0);  // filled in by finish()
  // Cue and seek positions count from here, the first byte after the segment's size, not from the
  // start of the file.
  segmentDataStart_ = static_cast<long>(head.size());

  // The seek head points at the cues, which come last; its position is filled in by finish().
  EbmlBuffer seek, seekHead;
  // The same four bytes as id::Cues, written out as binary data; the two must stay equal.
  seek.putBinary(id::SeekId, reinterpret_cast<const std::uint8_t*>("\x1C\x53\xBB\x6B"), 4);
  seek.putId(id::SeekPosition);
  seek.putSize(8);
  std::size_t positionInSeek = seek.size();
  seek.putBigEndian(0, 8);
  seekHead.putMaster(id::Seek, seek);
  std::size_t seekStart = head.size();
  head.putMaster(id::SeekHead, seekHead);
  // The seek payload is the last thing in head, so head.size() minus seek.size() is where it
  // starts, however long the IDs and sizes wrapped around it are.
  cuesPositionAt_ = static_cast<long>(seekStart + (head.size() - seekStart - seek.size()) + positionInSeek);

  EbmlBuffer info;
  info.putUnsigned(id::TimecodeScale, NsPerMs);
  // Taken before the duration is added, so it points at the value itself. finish() overwrites
  // eight bytes there, so the float has to be stored as a double.
  std::size_t durationInInfo = info.size() + 3;  // after the two-byte ID and one-byte size
  info.putFloat(id::Duration, 0.0);
  info.putString(id::MuxingApp, AppName);
  info.putString(id::WritingApp, AppName);
  std::size_t infoStart = head.size();
  head.putMaster(id::Info, info);
  // As with the seek entry: info ends head, so its start is found by counting back from the end.
  durationAt_ = static_cast<long>(infoStart + (head.size() - infoStart - info.size()) + durationInInfo);

  EbmlBuffer video, videoEntry;
  video.putUnsigned(id::PixelWidth, static_cast<std::uint64_t>(tracks.width));
  video.putUnsigned(id::PixelHeight, static_cast<std::uint64_t>(tracks.height));
  videoEntry.putUnsigned(id::TrackNumber, VideoTrack);
  videoEntry.putUnsigned(id::TrackUid, VideoTrack);
  videoEntry.putUnsigned(id::TrackType, 1);
  // Without lacing a block holds exactly one packet, as write() lays it out.
  videoEntry.putUnsigned(id::FlagLacing, 0);
  videoEntry.putString(id::CodecId, "V_VP8");
  videoEntry.putUnsigned(id::DefaultDuration, 1'000'000'000ull / static_cast<unsigned>(tracks.fps));
  videoEntry.putMaster(id::Video, video);

  EbmlBuffer audio, audioEntry;
  audio.putFloat(id::SamplingFrequency, tracks.sampleRate);
  audio.putUnsigned(id::Channels, static_cast<std::uint64_t>(tracks.channels));
  audioEntry.putUnsigned(id::TrackNumber, AudioTrack);
  audioEntry.putUnsigned(id::TrackUid, AudioTrack);
  audioEntry.putUnsigned(id::TrackType, 2);
  audioEntry.putUnsigned(id::FlagLacing, 0);
  audioEntry.putString(id::CodecId, "A_OPUS");
  audioEntry.putBinary(id::CodecPrivate, tracks.opusHeader.data(), tracks.opusHeader.size());
  // Converts samples to nanoseconds, multiplying first to keep precision: 312 samples at 48000 Hz
  // give 6,500,000 ns.
  audioEntry.putUnsigned(id::CodecDelay, static_cast<std::uint64_t>(tracks.opusPreSkip) * 1'000'000'000ull /
                                             static_cast<unsigned>(tracks.sampleRate));
  // After a seek an Opus decoder needs about 80 ms of earlier sound before its output is right
  // again.
  audioEntry.putUnsigned(id::SeekPreRoll, 80 * NsPerMs);
  audioEntry.putMaster(id::Audio, audio);

  EbmlBuffer trackList;
  trackList.putMaster(id::TrackEntry, videoEntry);
  trackList.putMaster(id::TrackEntry, audioEntry);
  head.putMaster(id::Tracks, trackList);
  videoFrameMs_ = toMs(1'000'000'000ull / static_cast<unsigned>(tracks.fps));
  return put(head, error);
}

bool WebmWriter::flushCluster(std::string& error) {
  if (!clusterOpen_) return true;
  EbmlBuffer wrapped;
  wrapped.putMaster(id::Cluster, cluster_);
  cluster_.clear();
  clusterOpen_ = false;
  return put(wrapped, error);
}

bool WebmWriter::write(int track, const EncodedPacket& packet, std::string& error) {
  std::uint64_t timeMs = toMs(packet.timeNs);
  bool videoKey = track == VideoTrack && packet.keyFrame;
  // A video key frame starts a new cluster so that a cue can point at it. The check for an earlier
  // time must precede the subtraction, which is unsigned and would wrap.
  if (clusterOpen_ && (videoKey || timeMs < clusterTimeMs_ || timeMs - clusterTimeMs_ > LongestClusterMs))
    if (!flushCluster(error)) return false;
  if (!clusterOpen_) {
    // The open cluster is still in memory and everything before it has been written, so tell() is
    // already the place where it will start.
    if (videoKey) cues_.push_back({timeMs, static_cast<std::uint64_t>(tell() - segmentDataStart_)});
    clusterTimeMs_ = timeMs;
    clusterOpen_ = true;
    cluster_.putUnsigned(id::Timecode, timeMs);
  }
  cluster_.putId(id::SimpleBlock);
  // The four bytes are the track number (1), the time offset (2) and the flags (1).
  cluster_.putSize(4 + packet.data.size());
  // The track number is a variable-length integer whose top bit marks a single byte: 0x81 for
  // video, 0x82 for audio.
  cluster_.putBigEndian(0x80 | static_cast<unsigned>(track), 1);
  cluster_.putBigEndian(timeMs - clusterTimeMs_, 2);
  cluster_.putBigEndian(packet.keyFrame ? 0x80 : 0x00, 1);
  cluster_.putRaw(packet.data.data(), packet.data.size());
  // The file lasts until its last packet ends, not until it starts. A picture at 1000 ms at 60 fps
  // ends at 1017; an audio packet counts as 20 ms.
  std::uint64_t endMs = timeMs + (track == VideoTrack ? videoFrameMs_ : 20);
  endMs_ = std::max(endMs_, endMs);
  return true;
}

bool WebmWriter::finish(std::string& error) {
  // The last cluster has to go out first, because the cues position is read from tell()
  // afterwards.
  if (!flushCluster(error)) return false;
  EbmlBuffer points;
  for (const auto& cue : cues_) {
    EbmlBuffer position, point;
    position.putUnsigned(id::CueTrack, VideoTrack);
    position.putUnsigned(id::CueClusterPosition, cue.clusterPosition);
    point.putUnsigned(id::CueTime, cue.timeMs);
    point.putMaster(id::CueTrackPositions, position);
    points.putMaster(id::CuePoint, point);
  }
  std::uint64_t cuesPosition = static_cast<std::uint64_t>(tell() - segmentDataStart_);
  EbmlBuffer cues;
  if (!cues_.empty()) cues.putMaster(id::Cues, points);
  if (!put(cues, error)) return false;

  EbmlBuffer segmentSize, duration, cuesAt;
  segmentSize.putSize8(static_cast<std::uint64_t>(tell() - segmentDataStart_));
  // The duration is stored as the bit pattern of a double, in units of the timecode scale, here
  // milliseconds.
  duration.putBigEndian(std::bit_cast<std::uint64_t>(static_cast<double>(endMs_)), 8);
  // Without a key frame no cues are written, and the seek position stays zero.
  cuesAt.putBigEndian(cues_.empty() ? 0 : cuesPosition, 8);
  return patch(segmentSizeAt_, segmentSize, error) && patch(durationAt_, duration, error) &&
         patch(cuesPositionAt_, cuesAt, error);
}

}  // namespace recorder
