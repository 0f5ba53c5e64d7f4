#pragma once
// Turns the score into XM patterns: one pattern per order (identical ones shared), on twelve
// channels with fixed roles: lead, echo, counter-melody, arpeggio, bass, three pad voices,
// kick, snare, hats and crash.
#include <string>

#include "tools/xmcompose/Score.h"
#include "tools/xmcompose/XMSong.h"

namespace xmcompose {

enum ChannelRole : int32_t {
  LeadChannel,
  EchoChannel,
  CounterChannel,
  ArpChannel,
  BassChannel,
  PadChannel0,
  PadChannel1,
  PadChannel2,
  KickChannel,
  SnareChannel,
  HatChannel,
  CrashChannel,
  ChannelCount
};

// Rows the echo trails the lead by.
constexpr int32_t EchoDelayRows = 3;

// Builds the whole song, instruments included; false with `error` ("line N: ...") on a fault.
bool Arrange(const Score& score, XMSong& song, std::string& error);

}  // namespace xmcompose
