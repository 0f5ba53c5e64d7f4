/*
 * Runs a table of messages through director::FilterKeyMessage and checks three separate results:
 * the returned handled flag, the call of the forwarding callback, and the event added to the list.
 * The rows differ in the message number and the two mode flags, while both parameters and the time
 * stay fixed. Each row gets a new event list and zeroed counters, so no row can pass or fail on
 * what another left behind.
 */
#include <gtest/gtest.h>

#include "director/KeyHook.h"

namespace {

struct Case {
  const char* what;
  bool liveKeys, recording;
  uint32_t message;
  // handled and forwarded are independent: a row with handled true and forwarded false is a key
  // that is consumed and passed on to nobody.
  bool handled, forwarded, recorded;
};

TEST(KeyHook, SwallowingForwardingAndRecording) {
  // With liveKeys set, the rows pin the accepted range from both sides: 256 and 264 are inside,
  // 255 and 265 outside, and 0x201 (513) stays outside even while recording.
  const Case cases[] = {
      {"playback key-down is swallowed", false, false, 256, true, false, false},
      {"playback key-up reaches the viewer", false, false, 257, false, false, false},
      {"playback syskey-down reaches the viewer", false, false, 260, false, false, false},
      {"playback mouse message", false, false, 0x201, false, false, false},
      {"live key-down", true, false, 256, true, true, false},
      {"live key-up", true, false, 257, true, true, false},
      {"live char", true, false, 258, true, true, false},
      {"live 264, the last of the range", true, false, 264, true, true, false},
      {"live 265 is past the range", true, false, 265, false, false, false},
      {"live 255 is before it", true, false, 255, false, false, false},
      {"recording key-down", true, true, 256, true, true, true},
      {"recording syskey-up", true, true, 261, true, true, true},
      {"recording mouse message", true, true, 0x201, false, false, false},
  };
  for (const Case& c : cases) {
    std::vector<Tdemoevent> events;
    int forwards = 0;
    uint32_t forwardedMessage = 0;
    int32_t forwardedW = 0, forwardedL = 0;
    const bool handled = director::FilterKeyMessage(c.message, 0x26, 0x41480001, c.liveKeys, c.recording,
                                                    7.25, events, [&](uint32_t m, int32_t w, int32_t l) {
                                                      // Counting the calls, not just noting that one came,
                                                      // makes a message forwarded twice fail as well.
                                                      ++forwards;
                                                      forwardedMessage = m;
                                                      forwardedW = w;
                                                      forwardedL = l;
                                                    });
    EXPECT_EQ(handled, c.handled) << c.what;
    EXPECT_EQ(forwards, c.forwarded ? 1 : 0) << c.what;
    if (c.forwarded) {
      EXPECT_EQ(forwardedMessage, c.message) << c.what;
      EXPECT_EQ(forwardedW, 0x26) << c.what;
      EXPECT_EQ(forwardedL, 0x41480001) << c.what;  // repeat bit and scan code unchanged
    }
    // This has to be an ASSERT: events[0] is read below and must not be touched when the list is
    // empty.
    ASSERT_EQ(events.size(), c.recorded ? 1u : 0u) << c.what;
    if (c.recorded) {
      EXPECT_EQ(events[0].Time, 7.25) << c.what;  // the latest frame's time
      EXPECT_EQ(events[0].Msg, static_cast<int32_t>(c.message));
      EXPECT_EQ(events[0].WParam, 0x26);
      EXPECT_EQ(events[0].LParam, 0x41480001);
      EXPECT_EQ(events[0].Replay, 1);
    }
  }
}

}  // namespace
