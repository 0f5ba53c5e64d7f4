/*
 * Hands frames from the calling thread to an encoding thread through a ring of slots. given_ and
 * done_ only count up during a recording, so their difference is the number of occupied slots, and
 * frame n lives in slot n % Slots. A release store of a counter passes a slot to the other side,
 * and the matching acquire load takes it over. The worker alone drives recorder_ while it runs;
 * other methods use it after joining the thread or after seeing failed_.
 */
#include "recorder/ThreadedRecorder.h"

#include <cstring>

namespace recorder {

ThreadedRecorder::~ThreadedRecorder() {
  abandon();
}

bool ThreadedRecorder::open(const std::string& path, const RecordingFormat& format,
                            std::size_t maxAudioFrames) {
  // Joins any earlier thread first: assigning to a std::thread that is still joinable would
  // terminate the program.
  abandon();
  if (!recorder_.open(path, format)) {
    error_ = recorder_.error();
    return false;
  }
  format_ = format;
  maxAudioFrames_ = maxAudioFrames;
  for (Slot& slot : slots_) {
    slot.pixels.assign(static_cast<std::size_t>(format.width) * format.height * 4, 0);
    slot.samples.assign(maxAudioFrames * static_cast<std::size_t>(format.channels), 0);
  }
  // Also clears the StopBit left by an earlier stopThread(), without which the new thread would
  // return at once.
  given_ = 0;
  done_ = 0;
  failed_ = false;
  error_.clear();
  thread_ = std::thread([this] { run(); });
  return true;
}

bool ThreadedRecorder::addFrame(const std::uint8_t* pixels, int stride, int bytesPerPixel,
                                const std::int16_t* samples, std::size_t audioFrames) {
  if (!thread_.joinable() || failed_.load(std::memory_order_acquire)) {
    if (failed_.load(std::memory_order_acquire)) error_ = recorder_.error();
    return false;
  }
  if (audioFrames > maxAudioFrames_ || (bytesPerPixel != 3 && bytesPerPixel != 4)) {
    error_ = "a frame brought more than it may";
    return false;
  }
  // With 5 frames given and 2 done, all three slots are occupied and the caller has to wait.
  const std::uint64_t given = given_.load(std::memory_order_relaxed);  // only this thread adds
  // Every slot busy: wait for the encoder to finish one.
  for (std::uint64_t done = done_.load(std::memory_order_acquire); given - done == Slots;
       done = done_.load(std::memory_order_acquire)) {
    if (failed_.load(std::memory_order_acquire)) {
      error_ = recorder_.error();
      return false;
    }
    done_.wait(done, std::memory_order_acquire);
  }
  Slot& slot = slots_[given % Slots];
  const std::size_t row = static_cast<std::size_t>(format_.width) * bytesPerPixel;
  for (int y = 0; y < format_.height; ++y)
    std::memcpy(slot.pixels.data() + row * y, pixels + static_cast<std::ptrdiff_t>(stride) * y, row);
  // Rows are stored without padding, so the slot's stride is the bare row length whatever the
  // caller's was.
  slot.stride = static_cast<int>(row);
  slot.bytesPerPixel = bytesPerPixel;
  std::memcpy(slot.samples.data(), samples, audioFrames * format_.channels * sizeof(std::int16_t));
  slot.audioFrames = audioFrames;
  // Must follow every write to the slot, because this store lets the worker read it.
  given_.store(given + 1, std::memory_order_release);
  given_.notify_one();
  return true;
}

void ThreadedRecorder::run() {
  std::uint64_t next = 0;
  for (;;) {
    std::uint64_t given = given_.load(std::memory_order_acquire);
    // StopBit is masked out of the count, so waiting frames are encoded before the thread ends:
    // stopped at 5 given with next at 3, it still encodes frames 3 and 4.
    while ((given & ~StopBit) == next) {
      // Stopped with every frame given encoded.
      if (given & StopBit) return;
      given_.wait(given, std::memory_order_acquire);
      given = given_.load(std::memory_order_acquire);
    }
    const Slot& slot = slots_[next % Slots];
    const bool ok = recorder_.addFrame(slot.pixels.data(), slot.stride, slot.bytesPerPixel) &&
                    (slot.audioFrames == 0 || recorder_.addAudio(slot.samples.data(), slot.audioFrames));
    if (!ok) failed_.store(true, std::memory_order_release);
    // Advances even after a failure, or a caller waiting on a full ring would never wake. failed_
    // is set first, so whoever acquires the new count can see it too.
    done_.store(++next, std::memory_order_release);
    done_.notify_one();
    if (!ok) return;
  }
}

void ThreadedRecorder::stopThread() {
  if (!thread_.joinable()) return;
  // Setting the bit keeps the count intact yet changes the value, which is what ends the worker's
  // wait.
  given_.fetch_or(StopBit, std::memory_order_release);
  given_.notify_one();
  thread_.join();
}

bool ThreadedRecorder::close() {
  stopThread();
  if (failed_.load()) {
    error_ = recorder_.error();
    recorder_.abandon();
    return false;
  }
  if (!recorder_.close()) {
    error_ = recorder_.error();
    return false;
  }
  return true;
}

void ThreadedRecorder::abandon() {
  stopThread();
  recorder_.abandon();
}

}  // namespace recorder
