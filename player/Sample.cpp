// TVexoXMSample: sample storage with guard frames for the interpolating mixer.
#include "player/VexoXMModule.h"

namespace {
constexpr int32_t GuardValues = 8;  // before frame 0 and after the last value
constexpr int32_t GuardFrames = 4;
}  // namespace

TVexoXMSample::TVexoXMSample() {
  Clear();
}

TVexoXMSample::~TVexoXMSample() {
  Clear();
}

void TVexoXMSample::Clear() {
  SetLength(0);
  Bits = 8;
  Channels = 1;
  Name.clear();
  Loop = 0;
  PingPong = 0;
  LoopStart = 0;
  LoopLength = 0;
  Volume = 64;
  HasPanning = 1;
  Panning = 128;
  RelativeNote = 0;
  Finetune = 0;
}

void TVexoXMSample::SetLength(int32_t n) {
  if (n <= 0) {
    Block.clear();
    Block.shrink_to_fit();
    Data = nullptr;
    return;
  }
  Block.resize(static_cast<size_t>(n) + 2 * GuardValues);
  Data = Block.data() + GuardValues;
}

void TVexoXMSample::UpdateGuardFrames() {
  if (Data == nullptr || Length <= 0) return;
  const int32_t c = Channels == 2 ? 2 : 1;
  const int32_t l = Length;
  // Never touch more than the block holds (Length is the reader's word, the block is ours).
  const int64_t values = static_cast<int64_t>(Block.size()) - 2 * GuardValues;
  if (static_cast<int64_t>(l) * c > values) return;
  auto at = [&](int32_t frame, int32_t channel) -> int32_t& { return Data[frame * c + channel]; };
  for (int32_t ch = 0; ch < c; ++ch) {
    for (int32_t g = 1; g <= GuardFrames; ++g) at(-g, ch) = at(0, ch);
    for (int32_t g = 0; g < GuardFrames; ++g) at(l + g, ch) = at(l - 1, ch);
  }
  if (Loop && !PingPong && LoopStart > 0) {
    const int64_t end = static_cast<int64_t>(LoopStart) + LoopLength;
    if (end >= 1 && end <= l) {
      // Ascending copy: a loop shorter than the guard repeats itself.
      for (int32_t g = 0; g < GuardFrames; ++g)
        for (int32_t ch = 0; ch < c; ++ch) at(static_cast<int32_t>(end) + g, ch) = at(LoopStart + g, ch);
    }
  }
}
