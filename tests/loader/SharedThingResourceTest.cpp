// The build carries sharedthing.dll twice: as the show's data (SharedThingImage) and as the
// resource "sharedthing" that is written out for the emulator. Both are the file it built.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "loader/sharedthing.h"
#include "platform/Resources.h"

namespace {

TEST(SharedThingResource, DataAndResourceAreTheBuiltLibrary) {
  std::ifstream in(SHAREDTHING_DLL_PATH, std::ios::binary);
  const std::vector<uint8_t> built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(built.size(), 2u);
  EXPECT_EQ(built[0], 'M');
  EXPECT_EQ(built[1], 'Z');

  const auto resource = platform::FindResource("sharedthing");
  ASSERT_TRUE(resource.has_value());
  EXPECT_EQ(std::vector<uint8_t>(resource->begin(), resource->end()), built);
  EXPECT_EQ(std::vector<uint8_t>(SharedThingImage, SharedThingImage + SharedThingImageSize), built);
}

}  // namespace
