// The 144 inner mixing routines, each a specialisation of one loop. All sample arithmetic is
// 32-bit and wraps on overflow (done in unsigned arithmetic, so that wrapping is defined),
// except linear interpolation: its product of a step between two frames (up to 65535 on the
// 16-bit scale) and a 16-bit weight needs 64 bits, so that the result lies between the two
// frames. Every division truncates towards zero. The order of the operations fixes the rounding
// and must stay as it is for identical output.
#include "player/Mixer.h"
#include "player/VexoXMModule.h"
#include "player/VexoXMPlayer.h"

namespace {

// Short names of the interpolation modes for the routine table.
enum Interpolation {
  Plain = InterpolationNone,
  Linear = InterpolationLinear,
  Spline = InterpolationCubicSpline,
  FIR = InterpolationWindowedFIR
};
enum FilterKind { NoFilter = 0, LowPass = 1, HighPass = 2 };

inline int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t Mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Vectors of 32-bit lanes. The products and sums are taken on unsigned lanes, so they wrap
// like the scalar 32-bit arithmetic; since wrapping addition is associative the lanes may be
// summed in any order. Everything stays inside one inlined function, so no vector crosses a
// call.
typedef int32_t V4 __attribute__((vector_size(16)));
typedef uint32_t U4 __attribute__((vector_size(16)));
typedef uint32_t U8 __attribute__((vector_size(32)));

// The eight-tap FIR of one or two sides: x = (s1 div 2 + s2 div 2) div 32768, with s1 the sum
// over frames i-3 .. i and s2 over i+1 .. i+4. Returns x of the left (or only) side in lane 0
// and, for two-channel samples, of the right side in lane 1. at points at frame i of the left
// side; t is the table row.
template <int Stride>
[[gnu::always_inline]] inline V4 FirBothHalves(const int32_t* at, const int32_t* t) {
  U8 c, a;
  __builtin_memcpy(&c, t, sizeof c);
  U4 w;  // [left s1, right s1, left s2, right s2]
  if constexpr (Stride == 1) {
    __builtin_memcpy(&a, at - 3, sizeof a);
    const U8 p = a * c;
    const U4 lo = __builtin_shufflevector(p, p, 0, 1, 2, 3), hi = __builtin_shufflevector(p, p, 4, 5, 6, 7);
    const U4 q = __builtin_shufflevector(lo, hi, 0, 1, 4, 5) + __builtin_shufflevector(lo, hi, 2, 3, 6, 7);
    w = __builtin_shufflevector(q, q, 0, 0, 2, 2) + __builtin_shufflevector(q, q, 1, 1, 3, 3);
  } else {
    // Interleaved frames times doubled coefficients keep both sides apart.
    U8 b;
    __builtin_memcpy(&a, at - 6, sizeof a);
    __builtin_memcpy(&b, at + 2, sizeof b);
    const U8 pa = a * __builtin_shufflevector(c, c, 0, 0, 1, 1, 2, 2, 3, 3);
    const U8 pb = b * __builtin_shufflevector(c, c, 4, 4, 5, 5, 6, 6, 7, 7);
    const U4 za = __builtin_shufflevector(pa, pa, 0, 1, 2, 3) + __builtin_shufflevector(pa, pa, 4, 5, 6, 7);
    const U4 zb = __builtin_shufflevector(pb, pb, 0, 1, 2, 3) + __builtin_shufflevector(pb, pb, 4, 5, 6, 7);
    w = __builtin_shufflevector(za, zb, 0, 1, 4, 5) + __builtin_shufflevector(za, zb, 2, 3, 6, 7);
  }
  const V4 halves = reinterpret_cast<V4>(w) / 2;
  const U4 sums = reinterpret_cast<U4>(halves) +
                  reinterpret_cast<U4>(__builtin_shufflevector(halves, halves, 2, 3, 0, 1));
  return reinterpret_cast<V4>(sums) / 32768;
}

// The eight-tap FIR of a one-channel sample at two positions at once (two consecutive output
// frames): lane 0 holds x of the first, lane 1 of the second. Interleaving the two frames'
// products keeps every reduction step inside one 128-bit half.
[[gnu::always_inline]] inline V4 FirPair(const int32_t* data, uint64_t first, uint64_t second,
                                         const int32_t* table) {
  U8 a, b, ca, cb;
  __builtin_memcpy(&a, data + static_cast<intptr_t>(static_cast<int32_t>(first >> 32)) - 3, sizeof a);
  __builtin_memcpy(&b, data + static_cast<intptr_t>(static_cast<int32_t>(second >> 32)) - 3, sizeof b);
  __builtin_memcpy(&ca, table + (static_cast<uint32_t>(first) >> 20) * 8, sizeof ca);
  __builtin_memcpy(&cb, table + (static_cast<uint32_t>(second) >> 20) * 8, sizeof cb);
  const U8 pa = a * ca, pb = b * cb;
  const U8 w = __builtin_shufflevector(pa, pb, 0, 8, 1, 9, 4, 12, 5, 13) +
               __builtin_shufflevector(pa, pb, 2, 10, 3, 11, 6, 14, 7, 15);
  const U8 z =
      w + __builtin_shufflevector(w, w, 2, 3, 0, 1, 6, 7, 4, 5);  // [s1 a, s1 b, .. | s2 a, s2 b, ..]
  const V4 s1 = reinterpret_cast<V4>(__builtin_shufflevector(z, z, 0, 1, 2, 3));
  const V4 s2 = reinterpret_cast<V4>(__builtin_shufflevector(z, z, 4, 5, 6, 7));
  return reinterpret_cast<V4>(reinterpret_cast<U4>(s1 / 2) + reinterpret_cast<U4>(s2 / 2)) / 32768;
}

// The cubic spline of a one-channel sample at two positions at once, like FirPair.
[[gnu::always_inline]] inline V4 SplinePair(const int32_t* data, uint64_t first, uint64_t second,
                                            const int32_t* table) {
  U4 a, b, ca, cb;
  __builtin_memcpy(&a, data + static_cast<intptr_t>(static_cast<int32_t>(first >> 32)) - 1, sizeof a);
  __builtin_memcpy(&b, data + static_cast<intptr_t>(static_cast<int32_t>(second >> 32)) - 1, sizeof b);
  __builtin_memcpy(&ca, table + (static_cast<uint32_t>(first) >> 22) * 4, sizeof ca);
  __builtin_memcpy(&cb, table + (static_cast<uint32_t>(second) >> 22) * 4, sizeof cb);
  const U4 pa = a * ca, pb = b * cb;
  const U4 w = __builtin_shufflevector(pa, pb, 0, 4, 1, 5) + __builtin_shufflevector(pa, pb, 2, 6, 3, 7);
  const U4 z = w + __builtin_shufflevector(w, w, 2, 3, 0, 1);  // [sum a, sum b, sum a, sum b]
  return reinterpret_cast<V4>(z) / 16384;
}

// Linear interpolation between at[0] and at[stride] with the weight w (0 .. 65535), the product
// in 64 bits: the result lies between the two frames and so fits 32 bits.
[[gnu::always_inline]] inline int32_t LinearBetween(const int32_t* at, int32_t stride, uint32_t w) {
  return static_cast<int32_t>(at[0] + (int64_t{at[stride]} - at[0]) * w / 65536);
}

// Linear interpolation of a one-channel sample at two positions at once, like FirPair.
[[gnu::always_inline]] inline V4 LinearPair(const int32_t* data, uint64_t first, uint64_t second) {
  const int32_t a = LinearBetween(data + static_cast<intptr_t>(static_cast<int32_t>(first >> 32)), 1,
                                  static_cast<uint32_t>(first) >> 16);
  const int32_t b = LinearBetween(data + static_cast<intptr_t>(static_cast<int32_t>(second >> 32)), 1,
                                  static_cast<uint32_t>(second) >> 16);
  return V4{a, b, a, b};
}

// One side's value at whole frame i and fraction f. d points at frame 0 of that side; Stride is
// the sample's channel count.
template <int Interp, int Stride>
[[gnu::always_inline]] inline int32_t Interpolate(const int32_t* d, int32_t i, uint32_t f,
                                                  const int32_t* table) {
  const int32_t* at = d + static_cast<intptr_t>(i) * Stride;
  if constexpr (Interp == Plain) {
    return at[0];
  } else if constexpr (Interp == Linear) {
    return LinearBetween(at, Stride, f >> 16);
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
[[gnu::always_inline]] inline int32_t RunFilter(int32_t x, int32_t a0, int32_t b0, int32_t b1, int32_t& h1,
                                                int32_t& h2) {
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
[[gnu::always_inline]] inline void MixLoop(int32_t*& Out, int32_t Count, TVexoXMChannel& ch,
                                           const int32_t* table) {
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

  // Filter, volume and output of one frame; x of the right side is used with two sides only.
  auto emit = [&](int32_t xLeft, int32_t xRight) __attribute__((always_inline)) {
    int32_t yLeft, yRight;
    if constexpr (twoSides) {
      yLeft = RunFilter<Filter>(xLeft, a0, b0, b1, h0, h1);
      yRight = RunFilter<Filter>(xRight, a0, b0, b1, h2, h3);
    } else {
      yLeft = yRight = RunFilter<Filter>(xLeft, a0, b0, b1, h0, h1);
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
  };

  int32_t n = 0;
  if constexpr (Interp != Plain && SampleChannels == 1) {
    // Two frames at a time; a steady, unfiltered voice into two output channels also adds both
    // frames to the mix in one go.
    const U4 volumes = {static_cast<uint32_t>(volumeLeft), static_cast<uint32_t>(volumeRight),
                        static_cast<uint32_t>(volumeLeft), static_cast<uint32_t>(volumeRight)};
    for (; n + 2 <= Count; n += 2) {
      const uint64_t second = position + step;
      V4 x;
      if constexpr (Interp == FIR) {
        x = FirPair(data, position, second, table);
      } else if constexpr (Interp == Spline) {
        x = SplinePair(data, position, second, table);
      } else {
        x = LinearPair(data, position, second);
      }
      if constexpr (OutChannels == 2 && !Ramp && Filter == NoFilter) {
        U4 mix;
        __builtin_memcpy(&mix, out, sizeof mix);
        mix += reinterpret_cast<U4>(__builtin_shufflevector(x, x, 0, 0, 1, 1)) * volumes;
        __builtin_memcpy(out, &mix, sizeof mix);
        out += 4;
      } else {
        emit(x[0], x[0]);
        emit(x[1], x[1]);
      }
      position = second + step;
    }
  }
  for (; n < Count; ++n) {
    const int32_t i = static_cast<int32_t>(position >> 32);
    const uint32_t f = static_cast<uint32_t>(position);
    if constexpr (SampleChannels == 2 && Interp == FIR) {
      const V4 x = FirBothHalves<2>(data + static_cast<intptr_t>(i) * 2, table + (f >> 20) * 8);
      if constexpr (twoSides) {
        emit(x[0], x[1]);
      } else {
        emit(Add(x[0], x[1]) / 2, 0);
      }
    } else if constexpr (twoSides) {
      emit(Interpolate<Interp, 2>(data, i, f, table), Interpolate<Interp, 2>(data + 1, i, f, table));
    } else if constexpr (SampleChannels == 2) {
      emit(Add(Interpolate<Interp, 2>(data, i, f, table), Interpolate<Interp, 2>(data + 1, i, f, table)) / 2,
           0);
    } else {
      emit(Interpolate<Interp, 1>(data, i, f, table), 0);
    }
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
  X(O, I, C, R, , )                      \
  X(O, I, C, R, , Split)                 \
  X(O, I, C, R, LowPass, )               \
  X(O, I, C, R, LowPass, Split) X(O, I, C, R, HighPass, ) X(O, I, C, R, HighPass, Split)
#define MIX_MONO_LAYOUTS(X, I)   \
  MIX_FILTERS(X, Mono, I, 1, , ) \
  MIX_FILTERS(X, Mono, I, 1, Ramp, ) MIX_FILTERS(X, Mono, I, 2, , ) MIX_FILTERS(X, Mono, I, 2, Ramp, )
#define MIX_STEREO_LAYOUTS(X, I)           \
  MIX_FILTERS_SPLIT(X, Stereo, I, 1, )     \
  MIX_FILTERS_SPLIT(X, Stereo, I, 1, Ramp) \
  MIX_FILTERS_SPLIT(X, Stereo, I, 2, ) MIX_FILTERS_SPLIT(X, Stereo, I, 2, Ramp)
#define MIX_ALL_MONO(X) \
  MIX_MONO_LAYOUTS(X, Plain) MIX_MONO_LAYOUTS(X, Linear) MIX_MONO_LAYOUTS(X, Spline) MIX_MONO_LAYOUTS(X, FIR)
#define MIX_ALL_STEREO(X)      \
  MIX_STEREO_LAYOUTS(X, Plain) \
  MIX_STEREO_LAYOUTS(X, Linear) MIX_STEREO_LAYOUTS(X, Spline) MIX_STEREO_LAYOUTS(X, FIR)

// The interpolating routines are also built for AVX2, chosen at load time where the
// processor has it. ThreadSanitizer cannot run the load-time chooser (it runs before the
// sanitizer's own start-up), so that build keeps the default routines only.
#define MIX_ATTRIBUTES_Plain
#if defined(__SANITIZE_THREAD__)
#define MIX_ATTRIBUTES_Linear
#define MIX_ATTRIBUTES_Spline
#define MIX_ATTRIBUTES_FIR
#else
#define MIX_ATTRIBUTES_Linear [[gnu::target_clones("avx2", "default")]]
#define MIX_ATTRIBUTES_Spline [[gnu::target_clones("avx2", "default")]]
#define MIX_ATTRIBUTES_FIR [[gnu::target_clones("avx2", "default")]]
#endif
#define MIX_DEFINE(O, I, C, R, F, S)                                                                     \
  MIX_ATTRIBUTES_##I void Mix##O##I##C##R##F##S(int32_t*& Out, int32_t Count, TVexoXMChannel& Channel,   \
                                                const int32_t* Table) {                                  \
    MixLoop<Out##O, Interp##I, C, RampFlag##R, FilterFlag##F, SplitFlag##S>(Out, Count, Channel, Table); \
  }
#define MIX_ENTRY(O, I, C, R, F, S) &Mix##O##I##C##R##F##S,

MIX_ALL_MONO(MIX_DEFINE)
MIX_ALL_STEREO(MIX_DEFINE)

const MixRoutine MonoMixRoutines[48] = {MIX_ALL_MONO(MIX_ENTRY)};
const MixRoutine StereoMixRoutines[96] = {MIX_ALL_STEREO(MIX_ENTRY)};
