// TVexoXMModule: construction, Clear and the macro configuration.
#include <cstdio>
#include <cstring>

#include "player/PlaybackRules.h"
#include "player/VexoXMModule.h"
#include "player/VexoXMPlayer.h"

TVexoXMModule::TVexoXMModule(TVexoXM* player) : Player(player), MasterVolume(128), RampLength(128) {
  for (int32_t i = 0; i < vexoxm::MaxChannels; ++i)
    Channels[static_cast<size_t>(i)] = std::make_unique<TVexoXMChannel>(this, i);
  for (auto& pattern : Patterns) pattern = std::make_unique<TVexoXMPattern>();
}

TVexoXMModule::~TVexoXMModule() {
  Clear();
}

void TVexoXMModule::Clear() {
  GlobalVolume = 64;
  ClickRemovalLeft = ClickRemovalRight = 0;
  Name.clear();
  Comment.clear();
  for (auto& instrument : Instruments) instrument.reset();
  for (auto& pattern : Patterns) {
    pattern->Clear();
    // Clear keeps a pattern's size; a new song must not inherit the old one's row counts
    // for patterns it does not define itself.
    pattern->SetSize(0, 0);
  }
  for (auto& channel : Channels) {
    channel->PluginSlot = 0;
    // Instruments and samples are gone: no channel may keep pointing at them.
    channel->Instrument = nullptr;
    channel->Sample = nullptr;
  }
  EqfxData.Clear();
  ModuData.Clear();
  for (auto& stream : FxData) stream.Clear();
  std::memset(Orders, 0, sizeof Orders);
  InitialSpeed = 6;
  InitialTempo = 125;
  SongLength = 0;
  RestartPosition = 0;
  LinearFrequencies = 1;
  ExtendedFilterRange = 0;
  Restart();
  Playable = 0;
  ResetMidiConfig();
}

void TVexoXMModule::SetMacro(char* slot, std::string_view text) {
  std::memset(slot, 0, 32);
  std::memcpy(slot, text.data(), text.size() < 32 ? text.size() : 32);
}

void TVexoXMModule::ResetMidiConfig() {
  std::memset(&MidiConfig, 0, sizeof MidiConfig);
  SetMacro(MidiConfig.GlobalMacros[0], "FF");
  SetMacro(MidiConfig.GlobalMacros[1], "FC");
  SetMacro(MidiConfig.GlobalMacros[3], "9c n v");
  SetMacro(MidiConfig.GlobalMacros[4], "9c n 0");
  SetMacro(MidiConfig.GlobalMacros[8], "Cc p");
  SetMacro(MidiConfig.ParameterMacros[0], "F0F000z");
  for (int i = 0; i < 16; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "F0F001%02X", i * 8);
    SetMacro(MidiConfig.FixedMacros[i], text);
  }
  MidiConfigEmbedded = 0;
}

int32_t TVexoXMModule::OutputChannels() const {
  return Player != nullptr ? Player->OutputChannels : 2;
}

int32_t TVexoXMModule::NextRandom() {
  // xorshift32: any uniform source will do; a fixed seed keeps renders repeatable.
  uint32_t x = RandomState != 0 ? RandomState : 0x9E3779B9u;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  RandomState = x;
  return static_cast<int32_t>(x % 255u);
}
