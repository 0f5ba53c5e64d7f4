#pragma once
// A WebmRecorder on a thread of its own, so that encoding overlaps whatever draws the next
// frame. Each frame is given with the sound of its span; both are copied into one of a few
// slots made at open(), so giving a frame allocates nothing and takes no lock (the caller
// waits, on an atomic, only while every slot is still being encoded).
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "recorder/WebmRecorder.h"

namespace recorder {

class ThreadedRecorder {
 public:
  static constexpr int Slots = 3;

  ThreadedRecorder() = default;
  ThreadedRecorder(const ThreadedRecorder&) = delete;
  ThreadedRecorder& operator=(const ThreadedRecorder&) = delete;
  ~ThreadedRecorder();  // abandons an open recording

  // `maxAudioFrames`: the most samples (per channel) one frame will bring.
  bool open(const std::string& path, const RecordingFormat& format, std::size_t maxAudioFrames);
  // The next frame, RGBA or RGB rows top first, and the interleaved 48 kHz samples of its span.
  // False when the recording has failed (error() says why) or too much sound was given.
  bool addFrame(const std::uint8_t* pixels, int stride, int bytesPerPixel, const std::int16_t* samples,
                std::size_t audioFrames);
  // Encodes what waits, completes the file and gives it its name.
  bool close();
  // Stops and deletes the partial file.
  void abandon();

  // After close() or a failure; while the thread runs, the error of a failure seen by addFrame.
  const std::string& error() const { return error_; }

 private:
  struct Slot {
    std::vector<std::uint8_t> pixels;
    int stride = 0, bytesPerPixel = 4;
    std::vector<std::int16_t> samples;
    std::size_t audioFrames = 0;
  };

  void run();
  void stopThread();

  WebmRecorder recorder_;
  RecordingFormat format_;
  std::size_t maxAudioFrames_ = 0;
  Slot slots_[Slots];
  // Frames given and frames encoded; close() sets StopBit in given_, which wakes the thread.
  static constexpr std::uint64_t StopBit = std::uint64_t{1} << 63;
  std::atomic<std::uint64_t> given_{0}, done_{0};
  std::atomic<bool> failed_{false};
  std::thread thread_;
  std::string error_;
};

}  // namespace recorder
