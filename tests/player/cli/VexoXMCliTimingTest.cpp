// vexoxm play as a real process, on the silent device, which plays at the real-time rate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/player/cli/CliSupport.h"

using vexoxmcli::Result;
using vexoxmcli::RunTool;
using vexoxmcli::VexoXMCliTest;

TEST_F(VexoXMCliTest, PlayRunsOnTheSilentDeviceUntilCtrlC) {
  // No audio driver SDL could use: play falls back to the silent device with a notice.
  const Result play = RunTool({"play", SongPath}, 2600, {"SDL_AUDIODRIVER=no-such-driver"});
  EXPECT_EQ(play.Status, 0) << play.Output;
  EXPECT_NE(play.Output.find("No audio device could be opened"), std::string::npos) << play.Output;
  EXPECT_NE(play.Output.find("silent device"), std::string::npos) << play.Output;
  EXPECT_NE(play.Output.find("order"), std::string::npos) << play.Output;
  EXPECT_NE(play.Output.find("tempo 125"), std::string::npos) << play.Output;
  EXPECT_NE(play.Output.find("stopped"), std::string::npos) << play.Output;
  // One status line a second (not a terminal): the song position keeps moving.
  std::vector<int> rows;
  for (size_t at = play.Output.find(" row "); at != std::string::npos; at = play.Output.find(" row ", at + 1))
    rows.push_back(std::stoi(play.Output.substr(at + 5)));
  ASSERT_GE(rows.size(), 3u) << play.Output;
  EXPECT_LT(rows[rows.size() - 2], rows.back()) << play.Output;
}
