/*
 * Checks the resources linked into the test program against the files they were made from. Lookups
 * go by resource name, and the files on disk serve only as the expected bytes.
 */
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RoundTrip {
  const char* Name;
  std::string File;
};

TEST(Resources, LinkedFilesComeBackByteForByte) {
  const RoundTrip cases[] = {
      {"Hello", TEST_DATA_DIR "/hello.txt"},
      {"AllBytes", TEST_DATA_DIR "/allbytes.bin"},
      {"Large", TEST_LARGE_FILE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto expected = ReadFile(c.File);
    // A file that cannot be read comes back empty, so this stops a wrong path from passing as an
    // empty resource.
    ASSERT_FALSE(expected.empty());
    const auto found = platform::FindResource(c.Name);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(std::vector<uint8_t>(found->begin(), found->end()), expected);
  }
}

TEST(Resources, NamesCompareWithoutRegardToCase) {
  const auto lower = platform::FindResource("allbytes");
  const auto upper = platform::FindResource("ALLBYTES");
  ASSERT_TRUE(lower && upper);
  // Equal pointers show that both spellings reach the same stored bytes, not two copies.
  EXPECT_EQ(lower->data(), upper->data());
  EXPECT_EQ(lower->size(), 256u);
}

TEST(Resources, UnknownNameGivesNothing) {
  EXPECT_FALSE(platform::FindResource("monday").has_value());
  EXPECT_FALSE(platform::FindResource("").has_value());
  // The resource is called "Hello"; the name of its source file does not find it.
  EXPECT_FALSE(platform::FindResource("Hello.txt").has_value());
}

}  // namespace
