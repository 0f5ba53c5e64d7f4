// The sequencer: song position, row timing, flow effects and song end.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/player/TestModuleSupport.h"

using namespace modwriter;

namespace {

using Position = std::pair<int32_t, int32_t>;  // CurrentOrder, CurrentRow after a tick

std::vector<Position> RunTicks(TVexoXMModule& module, int ticks) {
  std::vector<Position> positions;
  for (int i = 0; i < ticks; ++i) {
    module.ProcessTick();
    positions.emplace_back(module.CurrentOrder, module.CurrentRow);
  }
  return positions;
}

// The rows that play, one entry per row start: (order, row) of the fetched row.
std::vector<Position> RowsPlayed(TVexoXMModule& module, int ticks) {
  std::vector<Position> rows;
  for (int i = 0; i < ticks; ++i) {
    module.ProcessTick();
    if (module.TickCounter == 0 && !module.Stalled) {
      // The fetched row is CurrentRow - 1 unless a jump moved the position; CurrentPattern
      // and the channel cells tell the truth, so the tests mark rows with note numbers.
      rows.emplace_back(module.CurrentOrder, module.Channels[0]->Cell.Note);
    }
  }
  return rows;
}

// A pattern whose channel 0 carries note row+1 on every row, so the played row can be told.
Pattern Numbered(int rows) {
  Pattern pattern;
  pattern.Rows = rows;
  for (int row = 0; row < rows; ++row) pattern.Set(row, 0, {row + 1, 0, 0, 0, 0});
  return pattern;
}

}  // namespace

TEST(Sequencer, PositionReadsTheNextRowToFetch) {
  Song song;
  song.Channels = 1;
  song.Orders = {0, 1};
  song.Patterns = {Numbered(64), Numbered(64)};
  StandaloneModule module;
  module.LoadXM(song);
  const auto positions = RunTicks(*module, 6 * 65);
  for (int t = 0; t < 6; ++t) EXPECT_EQ(positions[static_cast<size_t>(t)], Position(0, 1)) << t;
  EXPECT_EQ(positions[6], Position(0, 2));
  EXPECT_EQ(positions[6 * 63], Position(0, 64));  // the last row of order 0 sounds
  EXPECT_EQ(positions[6 * 63 + 5], Position(0, 64));
  EXPECT_EQ(positions[6 * 64], Position(1, 1));  // row 0 of order 1: the director's trigger
}

TEST(Sequencer, PatternBreakMovesToTheNextOrderAtOnce) {
  Song song;
  song.Channels = 1;
  song.Orders = {0, 1};
  Pattern first = Numbered(64);
  first.Set(2, 0, {3, 0, 0, 13, 0x01});  // D01 on row 2
  song.Patterns = {first, Numbered(64)};
  StandaloneModule module;
  module.LoadXM(song);
  const auto positions = RunTicks(*module, 6 * 4);
  EXPECT_EQ(positions[6 * 2], Position(1, 1));  // from the tick that processes D01
  EXPECT_EQ(positions[6 * 2 + 5], Position(1, 1));
  EXPECT_EQ(positions[6 * 3], Position(1, 2));  // row 1 of order 1 was fetched
}

TEST(Sequencer, SpeedAndTempo) {
  struct Case {
    int Parameter;
    int Speed, Tempo;
  };
  for (const Case c : {Case{0x20, 32, 125}, Case{0x21, 6, 33}, Case{0x00, 0, 125}, Case{0xFF, 6, 255}}) {
    Song song;
    song.Channels = 1;
    song.Patterns = {Numbered(8)};
    song.Patterns[0].Set(0, 0, {1, 0, 0, 15, c.Parameter});
    StandaloneModule module;
    module.LoadXM(song);
    module->ProcessTick();
    EXPECT_EQ(module->Speed, c.Speed) << c.Parameter;
    EXPECT_EQ(module->Tempo, c.Tempo) << c.Parameter;
  }
}

TEST(Sequencer, SpeedZeroOrOneStartsARowEveryTick) {
  for (int speed : {0, 1}) {
    Song song;
    song.Channels = 1;
    song.Patterns = {Numbered(8)};
    song.Patterns[0].Set(0, 0, {1, 0, 0, 15, speed});
    StandaloneModule module;
    module.LoadXM(song);
    const auto positions = RunTicks(*module, 4);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(positions[static_cast<size_t>(t)], Position(0, t + 1)) << speed;
  }
}

TEST(Sequencer, PatternLoopPlaysTheSectionYPlusTwoTimes) {
  Song song;
  song.Channels = 1;
  song.Speed = 1;
  Pattern pattern = Numbered(10);
  pattern.Set(4, 0, {5, 0, 0, 14, 0x60});
  pattern.Set(7, 0, {8, 0, 0, 14, 0x62});
  song.Patterns = {pattern};
  StandaloneModule module;
  module.LoadXM(song);
  std::vector<int> notes;
  for (const auto& row : RowsPlayed(*module, 4 + 4 * 4 + 2)) notes.push_back(row.second);
  const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(notes, expected);
}

TEST(Sequencer, JumpCombinationsWithinARow) {
  struct Case {
    const char* Name;
    std::vector<Cell> Cells;  // channels 0.. of row 0
    Position After;
  };
  const Case cases[] = {
      {"B then D", {{0, 0, 0, 11, 2}, {0, 0, 0, 13, 5}}, {2, 5}},
      {"D then B", {{0, 0, 0, 13, 5}, {0, 0, 0, 11, 2}}, {2, 5}},
      {"two D: order of the first, row of the last", {{0, 0, 0, 13, 3}, {0, 0, 0, 13, 7}}, {1, 7}},
      {"B alone goes to row 0", {{0, 0, 0, 11, 2}}, {2, 0}},
      {"E6 after B takes order and row", {{0, 0, 0, 11, 2}, {0, 0, 0, 14, 0x61}}, {0, 0}},
      {"B after E6 replaces the order again", {{0, 0, 0, 14, 0x61}, {0, 0, 0, 11, 2}}, {2, 0}},
      {"D10 is row 16", {{0, 0, 0, 13, 0x10}}, {1, 16}},
  };
  for (const Case& c : cases) {
    Song song;
    song.Channels = 2;
    song.Orders = {0, 0, 0};
    Pattern pattern = Numbered(32);
    for (size_t i = 0; i < c.Cells.size(); ++i) pattern.Set(0, static_cast<int>(i), c.Cells[i]);
    song.Patterns = {pattern};
    StandaloneModule module;
    module.LoadXM(song);
    module->ProcessTick();
    EXPECT_EQ(Position(module->CurrentOrder, module->CurrentRow), c.After) << c.Name;
  }
}

TEST(Sequencer, JumpsBeyondTheSong) {
  Song song;
  song.Channels = 1;
  song.Speed = 1;
  song.Orders = {0, 1};
  song.Restart = 1;
  Pattern first = Numbered(8);
  first.Set(0, 0, {1, 0, 0, 13, 40});  // a row beyond the next pattern's 8 rows
  Pattern second = Numbered(8);
  second.Set(0, 0, {1, 0, 0, 11, 200});  // an order beyond the song
  song.Patterns = {first, second};
  StandaloneModule module;
  module.LoadXM(song);
  const auto rows = RowsPlayed(*module, 3);
  EXPECT_EQ(rows[0], Position(1, 1));  // D40 leaves the position at order 1, row 40
  // Row 40 does not exist: the following order is past the end, so restart position 1
  // plays its row 0, whose B200 again points beyond the song.
  EXPECT_EQ(rows[1], Position(200, 1));
  EXPECT_EQ(rows[2], Position(200, 1));
}

TEST(Sequencer, SongEndContinuesAtTheRestartPosition) {
  Song song;
  song.Channels = 1;
  song.Speed = 1;
  song.Orders = {0, 1};
  song.Restart = 1;
  song.Patterns = {Numbered(2), Numbered(2)};
  song.Patterns[0].Set(0, 0, {1, 0, 0, 16, 20});  // global volume 20 in order 0 only
  StandaloneModule module;
  module.LoadXM(song);
  RunTicks(*module, 4);
  module->Channels[0]->Panning = 33;
  module->ProcessTick();  // wraps to order 1, row 0
  EXPECT_EQ(module->CurrentOrder, 1);
  EXPECT_EQ(module->CurrentRow, 1);
  EXPECT_EQ(module->GlobalVolume, 20);
  EXPECT_EQ(module->Channels[0]->Panning, 33);  // no channel reset
}

TEST(Sequencer, RestartAtZeroStartsOverCompletely) {
  Song song;
  song.Channels = 1;
  song.Speed = 2;
  song.Orders = {0};
  Pattern pattern = Numbered(2);
  pattern.Set(1, 0, {2, 0, 0, 15, 5});  // speed 5 on the last row
  pattern.Set(0, 0, {1, 0, 0, 16, 10});
  song.Patterns = {pattern};
  StandaloneModule module;
  module.LoadXM(song);
  RunTicks(*module, 2 + 5);
  EXPECT_EQ(module->Speed, 5);
  module->Channels[0]->Panning = 3;
  module->ProcessTick();  // wraps to position 0: speed, global volume and channels reset
  EXPECT_EQ(module->Speed, 2);
  EXPECT_EQ(module->GlobalVolume, 10);  // reset to 64, then row 0 sets 10 again
  EXPECT_EQ(module->Channels[0]->Panning, 128);
}

TEST(Sequencer, SongLengthZeroRepeatsTheFirstRow) {
  Song song;
  song.Channels = 1;
  song.Speed = 1;
  song.SongLengthOverride = 0;
  song.Patterns = {Numbered(4)};
  StandaloneModule module;
  module.LoadXM(song);
  for (const auto& row : RowsPlayed(*module, 5)) EXPECT_EQ(row, Position(0, 1));
}

TEST(Sequencer, PatternsWithoutRowsAreSkipped) {
  Song song;
  song.Channels = 1;
  song.Speed = 1;
  song.Orders = {0, 1, 2};
  Pattern empty;
  empty.Rows = 0;
  song.Patterns = {Numbered(1), empty, Numbered(1)};
  song.Patterns[2].Set(0, 0, {9, 0, 0, 0, 0});
  StandaloneModule module;
  module.LoadXM(song);
  const auto rows = RowsPlayed(*module, 2);
  EXPECT_EQ(rows[1], Position(2, 9));
}

// No reachable pattern has rows: the search gives up, the song stands still and is silent.
TEST(Sequencer, UnreachableRowsStallWithoutHanging) {
  Song song;
  song.Channels = 1;
  song.Speed = 1;
  song.Orders = {0, 1};
  song.Restart = 1;
  Pattern empty;
  empty.Rows = 0;
  song.Patterns = {Numbered(1), empty};
  song.Instruments.push_back(SimpleInstrument(std::vector<int>(1000, 50)));
  song.Patterns[0].Set(0, 0, {49, 1, 0, 0, 0});
  StandaloneModule module;
  module.LoadXM(song);
  module->ProcessTick();
  EXPECT_EQ(module->Channels[0]->Active, 1);
  EXPECT_EQ(module->Stalled, 0);
  for (int i = 0; i < 3; ++i) {
    module->ProcessTick();
    EXPECT_EQ(module->Stalled, 1);
    EXPECT_EQ(module->Channels[0]->Active, 0);
  }
  module->Restart();
  EXPECT_EQ(module->Stalled, 0);
}

// Only positions 0..255 exist: a restart position beyond them restarts at 0, and a song
// longer than the order list wraps after position 255.
TEST(Sequencer, OrderPositionsBeyondTheOrderList) {
  Song song;
  song.Channels = 1;
  song.Speed = 1;
  song.Orders.assign(256, 0);
  song.SongLengthOverride = 300;
  song.Restart = 280;
  song.Patterns = {Numbered(1)};
  StandaloneModule module;
  module.LoadXM(song);
  module->GlobalVolume = 5;
  RunTicks(*module, 256);
  EXPECT_EQ(module->CurrentOrder, 255);
  module->ProcessTick();  // position 256 does not exist; restart position 280 neither
  EXPECT_EQ(module->CurrentOrder, 0);
  EXPECT_EQ(module->GlobalVolume, 64);  // restarted completely
}
