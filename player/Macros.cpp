// Macros: effects Z and smooth Z run "F0F0" filter commands from the macro configuration.
#include <cmath>
#include <cstdlib>

#include "player/VexoXMModule.h"

namespace {

// Value of an upper-case hexadecimal digit, or -1.
int32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsF(char c) {
  return c == 'F' || c == 'f';
}

}  // namespace

void TVexoXMChannel::RunMacroEffect() {
  const int32_t p = Cell.EffectParameter;
  const bool smooth = Cell.Effect == EffectSmoothMacro;
  if (p < 0 || p > 255) return;
  if (p < 128)
    ExecuteMacro(Module->MidiConfig.ParameterMacros[ActiveMacro & 15], p, smooth);
  else
    ExecuteMacro(Module->MidiConfig.FixedMacros[p - 128], 0, smooth);
}

void TVexoXMChannel::ExecuteMacro(const char* macro, int32_t value, bool smooth) {
  if (!IsF(macro[0]) || macro[1] != '0' || !IsF(macro[2]) || macro[3] != '0') return;
  int32_t command = -1;
  if (HexDigit(macro[4]) >= 0) command = HexDigit(macro[4]) * 16;
  if (HexDigit(macro[5]) >= 0) command += HexDigit(macro[5]);
  if (command == -1) return;
  int32_t v = 0;
  if (macro[6] == 'z' || macro[6] == 'Z') {
    v = value;
  } else {
    if (HexDigit(macro[6]) >= 0) v += 16 * HexDigit(macro[6]);
    if (HexDigit(macro[7]) >= 0) v += HexDigit(macro[7]);
  }
  switch (command) {
    case 0: {
      const int32_t old = FilterCutoff;
      if (v < 128) SetSmoothly(FilterCutoff, v, smooth);
      // A large jump on a voice that its ramp is fading out waits for a later change.
      const bool deferred = Volume <= 0 && std::abs(old - FilterCutoff) >= 16 && FilterEnabled &&
                            RampVolumeLeft != 0 && (RampVolumeRight != 0 || Module->OutputChannels() == 1);
      if (!deferred) UpdateFilter(!FilterEnabled);
      break;
    }
    case 1:
      if (v < 128) SetSmoothly(FilterResonance, v, smooth);
      UpdateFilter(!FilterEnabled);
      break;
    case 2:
      if (v < 32) {
        FilterMode = v / 16;
        UpdateFilter(!FilterEnabled);
      }
      break;
    default:
      break;
  }
}

void TVexoXMChannel::SetSmoothly(int32_t& field, int32_t target, bool smooth) {
  const int32_t speed = Module->Speed;
  // At speed 0 there is no row length to slide over: the target applies at once.
  if (!smooth || speed == 0) {
    field = target;
    return;
  }
  if (Tick == 0) {
    MacroSlideStart = static_cast<float>(field);
    MacroSlideStep = static_cast<float>(target - field) / static_cast<float>(speed);
  }
  const float slid = static_cast<float>(Tick + 1) * MacroSlideStep + MacroSlideStart;
  field = static_cast<int32_t>(std::nearbyint(slid));
}
