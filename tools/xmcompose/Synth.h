#pragma once
// The instruments' sounds, computed: band-limited single-cycle waves for the tonal voices,
// detuned saws for the pad, and decaying noise and pitch sweeps for the drums. Everything is
// deterministic (a fixed noise seed), so a build makes the same song bytes every time.
#include <string>

#include "tools/xmcompose/XMSong.h"

namespace xmcompose {

// A sample for one of the score's waves, tuned so that XM note C-4 sounds as middle C (tonal
// waves) or plays the sample at 44100 Hz (drums).
SampleData SynthesizeWave(const std::string& wave);

}  // namespace xmcompose
