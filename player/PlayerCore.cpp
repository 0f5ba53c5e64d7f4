// TVexoXM: construction, the audio thread, buffer refills and the rendering of ticks.
#include <pthread.h>
#include <sched.h>

#include <emmintrin.h>

#include <chrono>
#include <cstring>
#include <iostream>

#include "player/PlaybackRules.h"
#include "player/VexoXM.h"
#include "player/VoiceDriver.h"

TVexoXM::TVexoXM(int32_t sampleRate, int32_t bufferFrames, bool stereo,
                 std::unique_ptr<platform::AudioOutput> device) {
  if (sampleRate == 0) sampleRate = 44100;
  BufferFrames = bufferFrames > 0 ? bufferFrames : 0;
  Module = std::make_unique<TVexoXMModule>(this);
  Module->SampleRate = sampleRate;
  Module->RampLength = sampleRate * 128 / 44100;
  ClickDecay = static_cast<int32_t>(static_cast<uint32_t>(sampleRate) * 256u / 44100u);
  if (ClickDecay < 2) ClickDecay = 2;
  InterpolationMode = InterpolationWindowedFIR;
  Clipping = 1;
  CubicSpline = std::make_unique<TVexoXMCubicSpline>();
  WindowedFIR = std::make_unique<TVexoXMWindowedFIR>();
  Module->Clear();

  SampleRate = sampleRate;
  OutputChannels = stereo ? 2 : 1;
  BufferBytes = BufferFrames * 2 * OutputChannels;
  MixBlock = std::make_unique<int32_t[]>(static_cast<size_t>(BufferFrames) * OutputChannels + 1);
  MixBuffer = MixBlock.get();

  WaveFormat.Channels = static_cast<uint16_t>(OutputChannels);
  WaveFormat.BlockAlign = static_cast<uint16_t>(OutputChannels * 16 / 8);
  WaveFormat.SamplesPerSec = static_cast<uint32_t>(SampleRate);
  WaveFormat.AvgBytesPerSec = static_cast<uint32_t>(SampleRate) * WaveFormat.BlockAlign;
  WaveOut = std::move(device);

  // The buffers start out done, so that the first refill takes all four.
  for (int i = 0; i < BufferCount; ++i) {
    HeaderBlocks[i] = std::make_unique<int16_t[]>(static_cast<size_t>(BufferFrames) * OutputChannels + 1);
    Headers[i].Data = HeaderBlocks[i].get();
    Headers[i].Bytes = static_cast<uint32_t>(BufferBytes);
    Headers[i].Done = true;
    Headers[i].Queued = false;
  }
  Terminated = false;
}

TVexoXM::~TVexoXM() {
  // Taking the lock lets a refill in progress finish first.
  Lock();
  Terminated = true;
  Unlock();
  if (ThreadHandle.joinable()) ThreadHandle.join();
  Module->Clear();
  if (WaveOut) {
    WaveOut->Reset();
    for (auto& header : Headers) {
      while (WaveOut->Release(header) == platform::AudioResult::StillPlaying)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    WaveOut->Reset();
    WaveOut.reset();
  }
}

void TVexoXM::Rewind() {
  Module->Restart();
  UpdateTickLength();
  TickFramesLeft = 0;
  CurrentBuffer = 0;
  FramesRendered = 0;
  PublishSongPosition();
}

void TVexoXM::PublishSongPosition() {
  // A sequence lock: odd while the fields change. Each field is stored with release order, so the
  // odd count is visible before any of them; the final even count is released after all of them.
  const uint32_t sequence = PositionSequence.load(std::memory_order_relaxed);
  PositionSequence.store(sequence + 1, std::memory_order_relaxed);
  PublishedOrder.store(Module->CurrentOrder, std::memory_order_release);
  PublishedRow.store(Module->CurrentRow, std::memory_order_release);
  PublishedPattern.store(Module->CurrentPattern, std::memory_order_release);
  PublishedSpeed.store(Module->Speed, std::memory_order_release);
  PublishedTempo.store(Module->Tempo, std::memory_order_release);
  PublishedFrames.store(FramesRendered, std::memory_order_release);
  PositionSequence.store(sequence + 2, std::memory_order_release);
}

TVexoXMSongPosition TVexoXM::SongPosition() const {
  // Acquire loads of the fields keep the second read of the count after them (no fence needed,
  // which ThreadSanitizer could not follow).
  TVexoXMSongPosition position;
  for (;;) {
    const uint32_t before = PositionSequence.load(std::memory_order_acquire);
    position.CurrentOrder = PublishedOrder.load(std::memory_order_acquire);
    position.CurrentRow = PublishedRow.load(std::memory_order_acquire);
    position.Pattern = PublishedPattern.load(std::memory_order_acquire);
    position.Speed = PublishedSpeed.load(std::memory_order_acquire);
    position.Tempo = PublishedTempo.load(std::memory_order_acquire);
    position.FramesRendered = PublishedFrames.load(std::memory_order_acquire);
    if ((before & 1) == 0 && PositionSequence.load(std::memory_order_relaxed) == before) return position;
  }
}

bool TVexoXM::Play() {
  if (ThreadHandle.joinable()) {
    // Already playing: start over under the lock rather than race the audio thread.
    std::lock_guard<std::mutex> guard(CriticalSection);
    Rewind();
    return Module->Playable != 0;
  }
  Rewind();
  if (!Module->Playable) return false;
  if (!WaveOut) WaveOut = platform::OpenDefaultAudioOutput(SampleRate, OutputChannels, &std::cerr);
  ThreadHandle = std::thread([this] { ThreadProc(); });
  return true;
}

void TVexoXM::UpdateTickLength() {
  TickLength = vexoxm::NextTickFrames(*Module, SampleRate);
  TickFramesLeft = TickLength;
  Module->SamplesPerTick = TickLength;
}

void TVexoXM::NextTick() {
  Module->ProcessTick();
  UpdateTickLength();
  PublishSongPosition();
}

void TVexoXM::ThreadProc() {
  // Time-critical where the system allows it; an ordinary thread otherwise.
  sched_param param{};
  param.sched_priority = sched_get_priority_max(SCHED_FIFO);
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  while (!Terminated.load(std::memory_order_relaxed)) {
    RefillBuffers();
    std::this_thread::sleep_for(std::chrono::milliseconds(PollMilliseconds));
  }
}

void TVexoXM::RefillBuffers() {
  // The lock is taken for one buffer at a time, so that nobody waits longer for it than one
  // buffer takes to render; a stop request ends the pass between two buffers.
  for (int n = 0; n < BufferCount && !Terminated.load(std::memory_order_relaxed); ++n) {
    std::lock_guard<std::mutex> guard(CriticalSection);
    platform::AudioBuffer& header = Headers[CurrentBuffer];
    // Without a device nothing comes back: every buffer is rendered once and stays queued.
    const bool done = WaveOut ? WaveOut->IsDone(header) : header.Done.load();
    if (!done) return;
    if (WaveOut && WaveOut->Release(header) == platform::AudioResult::StillPlaying) return;
    header.Done = false;
    FillBuffer(header.Data);
    if (WaveOut) WaveOut->Write(header);
    CurrentBuffer = (CurrentBuffer + 1) % BufferCount;
  }
}

void TVexoXM::FillBuffer(int16_t* Target) {
  RenderFrames(Target, BufferFrames);
}

int32_t TVexoXM::RenderFrames(int16_t* Target, int32_t Frames) {
  if (Frames > BufferFrames) Frames = BufferFrames;
  if (Frames <= 0) return 0;
  std::memset(MixBuffer, 0, sizeof(int32_t) * static_cast<size_t>(Frames) * OutputChannels);
  int32_t done = 0;
  while (done < Frames) {
    if (TickFramesLeft == 0) NextTick();
    done += RenderChunk(done, TickFramesLeft < Frames - done ? TickFramesLeft : Frames - done);
  }
  ConvertMixBuffer(Target, Frames);
  FramesRendered += Frames;
  PublishSongPosition();
  return Frames;
}

int32_t TVexoXM::RenderChunk(int32_t Start, int32_t Count) {
  if (Start >= BufferFrames) return 0;
  if (Count > BufferFrames - Start) Count = BufferFrames - Start;
  if (Count <= 0) return 0;
  TickFramesLeft -= Count;
  const int32_t channelCount = vexoxm::PlayedChannels(Module->ChannelCount);
  for (int32_t i = 0; i < channelCount; ++i)
    MixChannel(*Module->Channels[static_cast<size_t>(i)], Start, Count);
  ApplyClickRemoval(Start, Count);
  return Count;
}

void TVexoXM::MixChannel(TVexoXMChannel& Channel, int32_t Start, int32_t Count) {
  ::MixChannel(*this, Channel, Start, Count);
}

namespace {

int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Exact truncating division of any int32 by a fixed divisor d >= 2 through one multiplication:
// with l = ceil(log2 d) and m = ceil(2^(32+l) / d), floor(n * m / 2^(32+l)) = floor(n / d) for
// every n below 2^32, so applying it to the magnitude gives C's truncation towards zero. m is
// below 2^33 (2^32 when d is a power of two), so n * m fits 64 bits for magnitudes up to 2^31.
struct InvariantDivisor {
  explicit InvariantDivisor(int32_t d) {
    while ((int64_t{1} << Shift) < d) ++Shift;
    Magic = static_cast<uint64_t>(
        ((static_cast<unsigned __int128>(1) << (32 + Shift)) + static_cast<uint64_t>(d) - 1) /
        static_cast<uint64_t>(d));
  }
  int32_t Divide(int32_t x) const {
    const uint64_t n = x < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(x)) : static_cast<uint64_t>(x);
    const uint64_t q = (n * Magic) >> (32 + Shift);
    return static_cast<int32_t>(x < 0 ? 0 - q : q);
  }
  uint64_t Magic = 0;
  int Shift = 0;
};

// Adds left, right, left, right, ... (or one value throughout) to count values.
void AddConstant(int32_t* out, size_t count, int32_t left, int32_t right) {
  const __m128i offsets = _mm_set_epi32(right, left, right, left);
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), offsets));
  }
  for (; i < count; ++i) out[i] = WrapAdd(out[i], i % 2 == 0 ? left : right);
}

}  // namespace

void TVexoXM::ApplyClickRemoval(int32_t Start, int32_t Count) {
  int32_t* out = MixBuffer + static_cast<size_t>(Start) * OutputChannels;
  const int32_t channels = OutputChannels == 2 ? 2 : 1;
  int32_t left = Module->ClickRemovalLeft;
  int32_t right = channels == 2 ? Module->ClickRemovalRight : 0;
  if (left == 0 && right == 0) return;
  const InvariantDivisor decay(ClickDecay);
  int32_t n = 0;
  // While an offset is at least ClickDecay it decays frame by frame; below that the truncating
  // division leaves it as it is, and the rest of the run adds a constant.
  for (; n < Count; ++n, out += channels) {
    const int32_t leftStep = decay.Divide(left), rightStep = decay.Divide(right);
    if (leftStep == 0 && rightStep == 0) break;
    out[0] = WrapAdd(out[0], left);
    if (channels == 2) out[1] = WrapAdd(out[1], right);
    left -= leftStep;
    right -= rightStep;
  }
  if (n < Count)
    AddConstant(out, static_cast<size_t>(Count - n) * channels, left, channels == 2 ? right : left);
  Module->ClickRemovalLeft = left;
  if (channels == 2) Module->ClickRemovalRight = right;
}

int16_t TVexoXM::ConvertSample(int32_t Value, bool Clipping) {
  const int32_t v = Value / 2048;
  if (Clipping) return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v)));
}

void TVexoXM::ConvertMixBuffer(int16_t* Target, int32_t Frames) const {
  const size_t count = static_cast<size_t>(Frames) * OutputChannels;
  size_t i = 0;
  // Four values at a time: m div 2048 truncating is (m + (m < 0 ? 2047 : 0)) >> 11; packing
  // with signed saturation is exactly the clipping, and sign-extending the low 16 bits first
  // makes the packing wrap instead.
  const __m128i bias = _mm_set1_epi32(2047);
  for (; i + 8 <= count; i += 8) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(MixBuffer + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(MixBuffer + i + 4));
    a = _mm_srai_epi32(_mm_add_epi32(a, _mm_and_si128(_mm_srai_epi32(a, 31), bias)), 11);
    b = _mm_srai_epi32(_mm_add_epi32(b, _mm_and_si128(_mm_srai_epi32(b, 31), bias)), 11);
    if (!Clipping) {
      a = _mm_srai_epi32(_mm_slli_epi32(a, 16), 16);
      b = _mm_srai_epi32(_mm_slli_epi32(b, 16), 16);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + i), _mm_packs_epi32(a, b));
  }
  for (; i < count; ++i) Target[i] = ConvertSample(MixBuffer[i], Clipping != 0);
}
