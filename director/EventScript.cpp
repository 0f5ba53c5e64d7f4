/*
 * Converts keystroke scripts between their file form, fixed-size little-endian records, and a
 * vector of events. Loading reads the whole file into memory, then decodes and checks it before
 * the caller's list is touched; saving encodes the whole list first and writes it in one go. A
 * script that cannot be opened for loading is an ordinary result, while other failures in the file
 * functions are thrown as runtime_error.
 */
#include "director/EventScript.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace director {
namespace {

// Goes through memcpy because a field inside a packed record need not be aligned for its type.
template <typename T>
T ReadLittle(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);  // the machines we build for are little-endian
  return value;
}

template <typename T>
void WriteLittle(uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

static_assert(std::endian::native == std::endian::little, "events.dat is little-endian");

}  // namespace

// All or nothing: records gather in a local vector, so a bad one leaves events unchanged and only
// error is set. Good records are appended to what events already holds.
bool DecodeEvents(std::span<const uint8_t> bytes, std::vector<Tdemoevent>& events, std::string& error) {
  // The division drops an incomplete record at the end without an error, and empty input decodes
  // to no events.
  const size_t count = bytes.size() / EventRecordSize;
  std::vector<Tdemoevent> decoded;
  decoded.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = bytes.data() + i * EventRecordSize;
    Tdemoevent event;
    event.Time = ReadLittle<double>(record);
    event.Msg = ReadLittle<int32_t>(record + 8);
    event.LParam = ReadLittle<int32_t>(record + 12);
    event.WParam = ReadLittle<int32_t>(record + 16);
    event.Replay = record[20];
    if (!std::isfinite(event.Time)) {
      error = "record " + std::to_string(i) + ": the time is not a number";
      return false;
    }
    if (event.Msg < FirstKeyMessage || event.Msg > LastKeyMessage) {
      error = "record " + std::to_string(i) + ": message " + std::to_string(event.Msg) +
              " is not a key message (256 to 264)";
      return false;
    }
    decoded.push_back(event);
  }
  events.insert(events.end(), decoded.begin(), decoded.end());
  return true;
}

// The offsets 0, 8, 12, 16 and 20 must match those in DecodeEvents.
std::vector<uint8_t> EncodeEvents(const std::vector<Tdemoevent>& events) {
  std::vector<uint8_t> bytes(events.size() * EventRecordSize);
  for (size_t i = 0; i < events.size(); ++i) {
    uint8_t* record = bytes.data() + i * EventRecordSize;
    WriteLittle(record, events[i].Time);
    WriteLittle(record + 8, events[i].Msg);
    WriteLittle(record + 12, events[i].LParam);
    WriteLittle(record + 16, events[i].WParam);
    record[20] = events[i].Replay;
  }
  return bytes;
}

ScriptLoad LoadEventFile(const std::string& path, std::vector<Tdemoevent>& events) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return ScriptLoad::NotOpened;
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t got;
  // A script is a few kilobytes; anything beyond 64 MiB is not one.
  constexpr size_t Limit = size_t{64} << 20;
  // The size is tested after each read, so the buffer can pass Limit by at most one chunk, which
  // is enough for the check below to notice.
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() <= Limit)
    bytes.insert(bytes.end(), chunk, chunk + got);
  // The error flag has to be read before fclose, which ends the life of the stream.
  const bool readError = std::ferror(file) != 0;
  const bool closeError = std::fclose(file) != 0;
  if (readError || closeError) throw std::runtime_error(path + ": cannot be read");
  if (bytes.size() > Limit) throw std::runtime_error(path + ": too large for a keystroke script");
  std::string error;
  if (!DecodeEvents(bytes, events, error)) throw std::runtime_error(path + ": " + error);
  return ScriptLoad::Loaded;
}

void SaveEventFile(const std::string& path, const std::vector<Tdemoevent>& events) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("Cannot create " + path + ": " + std::strerror(errno));
  const std::vector<uint8_t> bytes = EncodeEvents(events);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing flushes buffered bytes, so a full disk may show only here. It is a statement of its
  // own so that the file is closed even after a short write.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) throw std::runtime_error(path + ": cannot be written");
}

}  // namespace director
