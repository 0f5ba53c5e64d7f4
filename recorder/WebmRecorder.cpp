/*
 * Runs pictures and samples through two encoders and interleaves the packets into one WebM file.
 * Each add call encodes into newPackets_, moves the result to its track's queue and lets
 * writeReady() pass on the packets whose turn has come. close() flushes both encoders, empties the
 * queues, completes the file and renames it. The state hangs on file_: while it is set a temporary
 * file exists, and fail() or abandon() deletes it.
 */
#include "recorder/WebmRecorder.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/RunLeftovers.h"

namespace recorder {

WebmRecorder::~WebmRecorder() {
  abandon();
}

// Takes the reason by value, so callers can pass error_ itself, and returns false so that they can
// fail and return in one statement.
bool WebmRecorder::fail(std::string reason) {
  error_ = std::move(reason);
  abandon();
  return false;
}

void WebmRecorder::abandon() {
  // file_ doubles as the mark that tempPath_ needs deleting, so a second call, or one after
  // close(), does nothing.
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  ::unlink(tempPath_.c_str());
}

bool WebmRecorder::open(const std::string& path, const RecordingFormat& format) {
  abandon();
  error_.clear();
  if (format.width < 2 || format.height < 2 || format.width > 16384 || format.height > 16384)
    return fail("the picture size " + std::to_string(format.width) + "x" + std::to_string(format.height) +
                " is outside 2x2 to 16384x16384");
  if (format.fps < 1 || format.fps > 1000)
    return fail("the frame rate " + std::to_string(format.fps) + " is outside 1 to 1000");
  path_ = path;
  format_ = format;
  frames_ = 0;
  videoQueue_.clear();
  audioQueue_.clear();
  video_.emplace();
  audio_.emplace();
  // begin() does not reset the cues, the end time or a half-filled cluster, so a recording has to
  // start with a new writer.
  writer_ = WebmWriter();
  std::string error;
  // The encoders open before the file is made, so a format they refuse leaves nothing on disk.
  if (!video_->open(format.width, format.height, format.fps, error) || !audio_->open(format.channels, error))
    return fail(error);

  // A hidden name beside the target: the rename at the end stays on one file system.
  std::string name = path;
  std::size_t slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  // Its name carries this process's id: a run killed while recording leaves it behind, and
  // the next recording into the same folder removes it once that process is gone.
  platform::RemoveLeftoversOfDeadRuns(folder, ".partial-", true);
  tempPath_ = folder + "." + name.substr(slash == std::string::npos ? 0 : slash + 1) +
              platform::RunNamePattern(".partial-");
  // For out/a.webm the name begins with out/.a.webm; mkstemp() writes the unique ending into
  // tempPath_ itself, which abandon() and the rename rely on later.
  int fd = ::mkstemp(tempPath_.data());
  if (fd < 0) return fail("cannot create a file beside " + path + ": " + std::strerror(errno));
  ::fchmod(fd, 0644);
  file_ = ::fdopen(fd, "w+b");
  if (!file_) {
    ::close(fd);
    ::unlink(tempPath_.c_str());
    return fail(std::string("cannot open the recording: ") + std::strerror(errno));
  }
  yuv_.resize(format.width, format.height);
  WebmTracks tracks{format.width, format.height,    format.fps,       format.channels,
                    SampleRate,   audio_->header(), audio_->preSkip()};
  if (!writer_.begin(file_, tracks, error)) return fail(error);
  return true;
}

bool WebmRecorder::writeReady(bool all) {
  std::string error;
  // A packet may go out once the other track has one at least as late, or the other track is done.
  while (!videoQueue_.empty() || !audioQueue_.empty()) {
    bool videoFirst;
    if (videoQueue_.empty() || audioQueue_.empty()) {
      // The empty track may still deliver an earlier packet, so the other one waits. A recording
      // without sound therefore keeps its video packets in memory until close().
      if (!all) break;
      videoFirst = !videoQueue_.empty();
    } else {
      // Video wins a tie: with both fronts at 0 ms the picture goes out, then the sound waits
      // until another picture is queued.
      videoFirst = videoQueue_.front().timeNs <= audioQueue_.front().timeNs;
    }
    auto& queue = videoFirst ? videoQueue_ : audioQueue_;
    if (!writer_.write(videoFirst ? WebmWriter::VideoTrack : WebmWriter::AudioTrack, queue.front(), error))
      return fail(error);
    queue.pop_front();
  }
  return true;
}

bool WebmRecorder::addFrame(const std::uint8_t* pixels, int stride, int bytesPerPixel) {
  // A failed recording repeats its first reason here instead of hiding it behind the general one.
  if (!file_) return fail(error_.empty() ? "the recording is not open" : error_);
  if ((bytesPerPixel != 3 && bytesPerPixel != 4) || stride < format_.width * bytesPerPixel)
    return fail("a frame needs 3 or 4 bytes per pixel and rows of at least width times that");
  rgbToYuv420(pixels, stride, bytesPerPixel, yuv_);
  std::string error;
  newPackets_.clear();
  if (!video_->encode(yuv_, frames_, newPackets_, error)) return fail(error);
  ++frames_;
  for (auto& packet : newPackets_) videoQueue_.push_back(std::move(packet));
  return writeReady(false);
}

bool WebmRecorder::addAudio(const std::int16_t* samples, std::size_t frames) {
  if (!file_) return fail(error_.empty() ? "the recording is not open" : error_);
  std::string error;
  newPackets_.clear();
  if (!audio_->encode(samples, frames, newPackets_, error)) return fail(error);
  for (auto& packet : newPackets_) audioQueue_.push_back(std::move(packet));
  return writeReady(false);
}

bool WebmRecorder::close() {
  if (!file_) return fail(error_.empty() ? "the recording is not open" : error_);
  if (frames_ == 0) return fail("no frame was recorded");
  std::string error;
  newPackets_.clear();
  if (!video_->flush(newPackets_, error)) return fail(error);
  for (auto& packet : newPackets_) videoQueue_.push_back(std::move(packet));
  newPackets_.clear();
  if (!audio_->flush(newPackets_, error)) return fail(error);
  for (auto& packet : newPackets_) audioQueue_.push_back(std::move(packet));
  // writeReady() has already called fail() with its own message and leaves this error empty; one
  // from finish() still has to be reported.
  if (!writeReady(true) || !writer_.finish(error)) return error.empty() ? false : fail(error);
  // The data has to reach the disk before the rename, or a crash could leave the target name on an
  // incomplete file.
  if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0)
    return fail(std::string("writing the recording failed: ") + std::strerror(errno));
  std::fclose(file_);
  file_ = nullptr;
  // file_ is already null, so fail() would not remove the temporary file; this branch does it
  // itself.
  if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    std::string reason = "cannot name the recording " + path_ + ": " + std::strerror(errno);
    ::unlink(tempPath_.c_str());
    error_ = reason;
    return false;
  }
  return true;
}

}  // namespace recorder
