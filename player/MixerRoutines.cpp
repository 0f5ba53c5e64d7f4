// The 144 inner mixing routines, each a specialisation of one loop. All sample arithmetic is
// 32-bit and wraps on overflow (done in unsigned arithmetic, so that wrapping is defined);
// every division truncates towards zero. The order of the operations fixes the rounding and
// must stay as it is for identical output.
#include "player/Mixer.h"
#include "player/VexoXM.h"

namespace {

enum Interpolation { Plain = 0, Linear = 1, Spline = 2, FIR = 3 };
enum FilterKind { NoFilter = 0, LowPass = 1, HighPass = 2 };

inline int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

// Four 32-bit lanes; products and sums wrap like the scalar 32-bit arithmetic, and since
// wrapping addition is associative the lanes may be summed in any order.
typedef int32_t V4 __attribute__((vector_size(16)));

inline V4 Load4(const int32_t* p) {
  V4 v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

// Wrapping lane product (signed overflow in a vector lane is not defined either).
inline V4 MulLanes(V4 a, V4 b) {
  typedef uint32_t U4 __attribute__((vector_size(16)));
  return reinterpret_cast<V4>(reinterpret_cast<U4>(a) * reinterpret_cast<U4>(b));
}
inline V4 AddLanes(V4 a, V4 b) {
  typedef uint32_t U4 __attribute__((vector_size(16)));
  return reinterpret_cast<V4>(reinterpret_cast<U4>(a) + reinterpret_cast<U4>(b));
}

// The eight-tap sums of one or two sides. Returns x for the side(s): [0] the left (or only)
// side, [1] the right side (two-channel samples only). at points at frame i of the left side.
template <int Stride>
[[gnu::always_inline]] inline V4 FirBothHalves(const int32_t* at, const int32_t* t) {
  const V4 c1 = Load4(t), c2 = Load4(t + 4);
  V4 u;
  if constexpr (Stride == 1) {
    const V4 p1 = MulLanes(Load4(at - 3), c1);  // frames i-3 .. i
    const V4 p2 = MulLanes(Load4(at + 1), c2);  // frames i+1 .. i+4
    // [s1, s2] in lanes 0 and 2.
    const V4 t1 = AddLanes(__builtin_shufflevector(p1, p2, 0, 1, 4, 5), __builtin_shufflevector(p1, p2, 2, 3, 6, 7));
    u = AddLanes(t1, __builtin_shufflevector(t1, t1, 1, 0, 3, 2));
    u = __builtin_shufflevector(u, u, 0, 2, 1, 3);
  } else {
    const V4 v0 = Load4(at - 6), v1 = Load4(at - 2), v2 = Load4(at + 2), v3 = Load4(at + 6);
    const V4 pl1 = MulLanes(__builtin_shufflevector(v0, v1, 0, 2, 4, 6), c1);
    const V4 pl2 = MulLanes(__builtin_shufflevector(v2, v3, 0, 2, 4, 6), c2);
    const V4 pr1 = MulLanes(__builtin_shufflevector(v0, v1, 1, 3, 5, 7), c1);
    const V4 pr2 = MulLanes(__builtin_shufflevector(v2, v3, 1, 3, 5, 7), c2);
    const V4 l = AddLanes(__builtin_shufflevector(pl1, pl2, 0, 1, 4, 5), __builtin_shufflevector(pl1, pl2, 2, 3, 6, 7));
    const V4 r = AddLanes(__builtin_shufflevector(pr1, pr2, 0, 1, 4, 5), __builtin_shufflevector(pr1, pr2, 2, 3, 6, 7));
    // [left s1, left s2, right s1, right s2]
    u = AddLanes(__builtin_shufflevector(l, r, 0, 2, 4, 6), __builtin_shufflevector(l, r, 1, 3, 5, 7));
  }
  // Each half is halved before the sum is scaled back: x = (s1 div 2 + s2 div 2) div 32768.
  const V4 halves = u / 2;
  const V4 sums = AddLanes(__builtin_shufflevector(halves, halves, 0, 2, 0, 2), __builtin_shufflevector(halves, halves, 1, 3, 1, 3));
  return sums / 32768;
}

// One side's value at whole frame i and fraction f. d points at frame 0 of that side; Stride is
// the sample's channel count.
template <int Interp, int Stride>
[[gnu::always_inline]] inline int32_t Interpolate(const int32_t* d, int32_t i, uint32_t f, const int32_t* table) {
  const int32_t* at = d + static_cast<intptr_t>(i) * Stride;
  if constexpr (Interp == Plain) {
    return at[0];
  } else if constexpr (Interp == Linear) {
    const int32_t w = static_cast<int32_t>(f >> 16);
    return Add(at[0], Mul(Sub(at[Stride], at[0]), w) / 65536);
  } else if constexpr (Interp == Spline) {
    const int32_t* c = table + (f >> 22) * 4;
    int32_t s = Mul(at[-Stride], c[0]);
    s = Add(s, Mul(at[0], c[1]));
    s = Add(s, Mul(at[Stride], c[2]));
    s = Add(s, Mul(at[2 * Stride], c[3]));
    return s / 16384;
  } else {
    return FirBothHalves<Stride>(at, table + (f >> 20) * 8)[0];
  }
}

// The two-pole filter; h1 is the latest history value, h2 the one before.
template <int Filter>
[[gnu::always_inline]] inline int32_t RunFilter(int32_t x, int32_t a0, int32_t b0, int32_t b1, int32_t& h1, int32_t& h2) {
  if constexpr (Filter == NoFilter) {
    return x;
  } else {
    const int32_t y = Add(Add(Mul(a0, x), Mul(b0, h1)), Mul(b1, h2)) / 4096;
    h2 = h1;
    h1 = Filter == LowPass ? y : Sub(y, x);
    return y;
  }
}

template <int OutChannels, int Interp, int SampleChannels, bool Ramp, int Filter, bool Split>
[[gnu::always_inline]] inline void MixLoop(int32_t*& Out, int32_t Count, TVexoXMChannel& ch, const int32_t* table) {
  // Two sides are interpolated and filtered apart only when both the sample and the output have
  // two channels; a two-channel sample into one output channel is averaged first.
  constexpr bool twoSides = OutChannels == 2 && SampleChannels == 2;
  const int32_t* data = ch.Sample->Data;
  int32_t* out = Out;
  uint64_t position = static_cast<uint64_t>(ch.Position);
  const uint64_t step = static_cast<uint64_t>(ch.Step);
  const int32_t a0 = ch.FilterA0, b0 = ch.FilterB0, b1 = ch.FilterB1;
  int32_t h0 = ch.FilterHistory[0], h1 = ch.FilterHistory[1];
  int32_t h2 = ch.FilterHistory[2], h3 = ch.FilterHistory[3];
  int32_t rampLeft = ch.RampVolumeLeft, rampRight = ch.RampVolumeRight;
  const int32_t stepLeft = ch.RampStepLeft, stepRight = ch.RampStepRight;
  const int32_t volumeLeft = ch.VolumeLeft;
  const int32_t volumeRight = Split ? ch.VolumeRight : ch.VolumeLeft;

  for (int32_t n = 0; n < Count; ++n) {
    const int32_t i = static_cast<int32_t>(position >> 32);
    const uint32_t f = static_cast<uint32_t>(position);
    int32_t yLeft, yRight;
    if constexpr (twoSides && Interp == FIR) {
      const V4 x = FirBothHalves<2>(data + static_cast<intptr_t>(i) * 2, table + (f >> 20) * 8);
      yLeft = RunFilter<Filter>(x[0], a0, b0, b1, h0, h1);
      yRight = RunFilter<Filter>(x[1], a0, b0, b1, h2, h3);
    } else if constexpr (twoSides) {
      const int32_t xLeft = Interpolate<Interp, 2>(data, i, f, table);
      const int32_t xRight = Interpolate<Interp, 2>(data + 1, i, f, table);
      yLeft = RunFilter<Filter>(xLeft, a0, b0, b1, h0, h1);
      yRight = RunFilter<Filter>(xRight, a0, b0, b1, h2, h3);
    } else {
      int32_t x;
      if constexpr (SampleChannels == 2 && Interp == FIR) {
        const V4 both = FirBothHalves<2>(data + static_cast<intptr_t>(i) * 2, table + (f >> 20) * 8);
        x = Add(both[0], both[1]) / 2;
      } else if constexpr (SampleChannels == 2) {
        x = Add(Interpolate<Interp, 2>(data, i, f, table), Interpolate<Interp, 2>(data + 1, i, f, table)) / 2;
      } else {
        x = Interpolate<Interp, 1>(data, i, f, table);
      }
      yLeft = yRight = RunFilter<Filter>(x, a0, b0, b1, h0, h1);
    }

    int32_t left = volumeLeft, right = volumeRight;
    if constexpr (Ramp) {
      rampLeft = Add(rampLeft, stepLeft);
      left = rampLeft / 4096;
      if constexpr (OutChannels == 2 && Split) {
        rampRight = Add(rampRight, stepRight);
        right = rampRight / 4096;
      } else {
        right = left;
      }
    }

    if constexpr (OutChannels == 1) {
      out[0] = Add(out[0], Mul(yLeft, left));
    } else {
      out[0] = Add(out[0], Mul(yLeft, left));
      out[1] = Add(out[1], Mul(yRight, right));
    }
    out += OutChannels;
    position += step;
  }

  ch.Position = static_cast<int64_t>(position);
  if constexpr (Ramp) {
    ch.RampVolumeLeft = rampLeft;
    if constexpr (OutChannels == 2) ch.RampVolumeRight = Split ? rampRight : rampLeft;
  }
  if constexpr (Filter != NoFilter) {
    ch.FilterHistory[0] = h0;
    ch.FilterHistory[1] = h1;
    if constexpr (twoSides) {
      ch.FilterHistory[2] = h2;
      ch.FilterHistory[3] = h3;
    }
  }
  Out = out;
}

// Spellings of the name parts as template arguments; an empty name part is the plain form.
constexpr int OutMono = 1, OutStereo = 2;
constexpr int InterpPlain = Plain, InterpLinear = Linear, InterpSpline = Spline, InterpFIR = FIR;
constexpr bool RampFlag = false, RampFlagRamp = true;
constexpr int FilterFlag = NoFilter, FilterFlagLowPass = LowPass, FilterFlagHighPass = HighPass;
constexpr bool SplitFlag = false, SplitFlagSplit = true;

}  // namespace

// Every combination in table order, as (Output, Interpolation, SampleChannels, Ramp, Filter,
// Split) name parts.
#define MIX_FILTERS(X, O, I, C, R, S) X(O, I, C, R, , S) X(O, I, C, R, LowPass, S) X(O, I, C, R, HighPass, S)
#define MIX_FILTERS_SPLIT(X, O, I, C, R) \
  X(O, I, C, R, , ) X(O, I, C, R, , Split) X(O, I, C, R, LowPass, ) X(O, I, C, R, LowPass, Split) \
  X(O, I, C, R, HighPass, ) X(O, I, C, R, HighPass, Split)
#define MIX_MONO_LAYOUTS(X, I) \
  MIX_FILTERS(X, Mono, I, 1, , ) MIX_FILTERS(X, Mono, I, 1, Ramp, ) \
  MIX_FILTERS(X, Mono, I, 2, , ) MIX_FILTERS(X, Mono, I, 2, Ramp, )
#define MIX_STEREO_LAYOUTS(X, I) \
  MIX_FILTERS_SPLIT(X, Stereo, I, 1, ) MIX_FILTERS_SPLIT(X, Stereo, I, 1, Ramp) \
  MIX_FILTERS_SPLIT(X, Stereo, I, 2, ) MIX_FILTERS_SPLIT(X, Stereo, I, 2, Ramp)
#define MIX_ALL_MONO(X) \
  MIX_MONO_LAYOUTS(X, Plain) MIX_MONO_LAYOUTS(X, Linear) MIX_MONO_LAYOUTS(X, Spline) MIX_MONO_LAYOUTS(X, FIR)
#define MIX_ALL_STEREO(X) \
  MIX_STEREO_LAYOUTS(X, Plain) MIX_STEREO_LAYOUTS(X, Linear) MIX_STEREO_LAYOUTS(X, Spline) MIX_STEREO_LAYOUTS(X, FIR)

#define MIX_DEFINE(O, I, C, R, F, S)                                                                  \
  void Mix##O##I##C##R##F##S(int32_t*& Out, int32_t Count, TVexoXMChannel& Channel, const int32_t* Table) { \
    MixLoop<Out##O, Interp##I, C, RampFlag##R, FilterFlag##F, SplitFlag##S>(Out, Count, Channel, Table);  \
  }
#define MIX_ENTRY(O, I, C, R, F, S) &Mix##O##I##C##R##F##S,

MIX_ALL_MONO(MIX_DEFINE)
MIX_ALL_STEREO(MIX_DEFINE)

const MixRoutine MonoMixRoutines[48] = {MIX_ALL_MONO(MIX_ENTRY)};
const MixRoutine StereoMixRoutines[96] = {MIX_ALL_STEREO(MIX_ENTRY)};
