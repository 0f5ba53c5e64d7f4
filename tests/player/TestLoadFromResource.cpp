// A module linked into the executable loads exactly like the same bytes from memory.
#include <gtest/gtest.h>

#include <memory>

#include "player/VexoXM.h"
#include "player/testsong/DenseSong.h"

namespace {

// Compares a module loaded from a linked resource with one loaded from the same song's bytes,
// built at run time. It also checks that a failed resource load reports an error and keeps the
// earlier song.
TEST(LoadFromResource, LinkedSongLoadsLikeItsBytes) {
  auto fromResource = std::make_unique<TVexoXMModule>(nullptr);
  ASSERT_TRUE(fromResource->LoadFromResource("densesong"));
  ASSERT_TRUE(fromResource->LoadFromResource("DENSESONG")) << "resource names ignore case";

  const auto bytes = densesong::BuildXMFile();
  auto fromMemory = std::make_unique<TVexoXMModule>(nullptr);
  ASSERT_TRUE(fromMemory->LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(fromResource->Name, fromMemory->Name);
  EXPECT_EQ(fromResource->SongLength, fromMemory->SongLength);
  // Pins the actual length, because two loads that went wrong in the same way would still compare
  // equal.
  EXPECT_EQ(fromResource->SongLength, 6);
}

TEST(LoadFromResource, MissingResourceLeavesTheLoadedSongAlone) {
  auto module = std::make_unique<TVexoXMModule>(nullptr);
  ASSERT_TRUE(module->LoadFromResource("densesong"));
  // Copies, not references, so the later checks compare with the values from before the failed
  // load.
  const auto name = module->Name;
  const auto length = module->SongLength;
  EXPECT_FALSE(module->LoadFromResource("monday"));
  EXPECT_NE(module->LoadError().find("no resource named \"monday\""), std::string::npos);
  EXPECT_EQ(module->Name, name);
  EXPECT_EQ(module->SongLength, length);
}

}  // namespace
