/*
 * Lets libwebm walk the file and gathers what it reports in a WebmContents. The parser calls
 * Collector in file order: the tracks first, then each cluster's time, then for each block its
 * start and its bytes. Collector therefore carries the cluster time and the current track from one
 * call to the next. readWebm() returns whatever was gathered, even when parsing stops early.
 */
#include "recorder/readback/WebmFileReader.h"

#include <webm/callback.h>
#include <webm/file_reader.h>
#include <webm/webm_parser.h>
#include <algorithm>
#include <cstdio>

namespace {

class Collector : public webm::Callback {
 public:
  explicit Collector(WebmContents& contents) : contents_(contents) {}

  webm::Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override {
    // Taken as it stands, so it is in milliseconds only for a timecode scale of 1,000,000 ns, the
    // one WebmWriter sets.
    contents_.durationMs = info.duration.value();
    return webm::Status(webm::Status::kOkCompleted);
  }

  webm::Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& entry) override {
    WebmTrackInfo track;
    track.number = entry.track_number.value();
    track.codec = entry.codec_id.value();
    // value() gives the format's default for an absent element, so an audio track has picture
    // fields too; tell tracks apart by codec.
    track.width = entry.video.value().pixel_width.value();
    track.height = entry.video.value().pixel_height.value();
    track.samplingFrequency = entry.audio.value().sampling_frequency.value();
    track.channels = entry.audio.value().channels.value();
    track.codecDelayNs = entry.codec_delay.value();
    track.codecPrivate = entry.codec_private.value();
    contents_.tracks.push_back(std::move(track));
    return webm::Status(webm::Status::kOkCompleted);
  }

  webm::Status OnClusterBegin(const webm::ElementMetadata&, const webm::Cluster& cluster,
                              webm::Action* action) override {
    // The time is known here only if it precedes the cluster's first block, as WebmWriter writes
    // it.
    clusterTime_ = cluster.timecode.value();
    *action = webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
  }

  webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block,
                                  webm::Action* action) override {
    // Looked up anew for each block, since the pointer leads into a vector that moves its elements
    // when it grows.
    current_ = nullptr;
    for (auto& track : contents_.tracks)
      if (track.number == block.track_number) current_ = &track;
    // The offset is signed, and the unsigned sum wraps back correctly: cluster 1000 with offset -5
    // gives 995. Blocks of unlisted tracks are counted here too.
    contents_.blockTimesInFileOrder.push_back(clusterTime_ + static_cast<std::uint64_t>(block.timecode));
    if (current_)
      current_->blocks.push_back(
          {clusterTime_ + static_cast<std::uint64_t>(block.timecode), block.is_key_frame, {}});
    *action = webm::Action::kRead;
    return webm::Status(webm::Status::kOkCompleted);
  }

  // Bytes of an unlisted track are still read, because the parser needs them consumed. A frame of
  // 5000 bytes takes reads of 4096 and 904.
  webm::Status OnFrame(const webm::FrameMetadata&, webm::Reader* reader, std::uint64_t* remaining) override {
    std::vector<std::uint8_t>* out = current_ ? &current_->blocks.back().data : nullptr;
    while (*remaining > 0) {
      std::uint8_t buffer[4096];
      std::uint64_t got = 0;
      auto want = static_cast<std::size_t>(std::min<std::uint64_t>(*remaining, sizeof buffer));
      webm::Status status = reader->Read(want, buffer, &got);
      // A read may deliver fewer bytes than asked for, so they are kept and counted before the
      // status is checked.
      if (out) out->insert(out->end(), buffer, buffer + got);
      *remaining -= got;
      if (!status.completed_ok()) return status;
    }
    return webm::Status(webm::Status::kOkCompleted);
  }

  webm::Status OnCuePoint(const webm::ElementMetadata&, const webm::CuePoint&) override {
    ++contents_.cuePoints;
    return webm::Status(webm::Status::kOkCompleted);
  }

 private:
  WebmContents& contents_;
  std::uint64_t clusterTime_ = 0;
  WebmTrackInfo* current_ = nullptr;
};

}  // namespace

// The first match wins. The pointer stays valid only while this object and its track list are
// unchanged.
const WebmTrackInfo* WebmContents::track(const std::string& codec) const {
  for (const auto& t : tracks)
    if (t.codec == codec) return &t;
  return nullptr;
}

WebmContents readWebm(const std::string& path) {
  WebmContents contents;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A file that does not open looks like an empty one with parsedToEnd false.
  if (!file) return contents;
  webm::FileReader reader(file);  // closes the file
  Collector collector(contents);
  webm::WebmParser parser;
  contents.parsedToEnd = parser.Feed(&collector, &reader).completed_ok();
  return contents;
}
