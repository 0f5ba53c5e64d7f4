/*
 * Checks that ParseCommandNumber accepts a string only when all of it is one unsigned 64-bit
 * number, in decimal or in hex after $ or 0x.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/CommandNumber.h"

namespace {

TEST(CommandNumber, TakesDecimalAndBothHexFormsAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<uint64_t> value;
  };
  // The largest value passes and one more is refused, not wrapped to 0; signs, spaces and bare
  // prefixes are refused too.
  const Case cases[] = {
      {"2049", 2049},
      {"$0801", 0x0801},
      {"0xC000", 0xC000},
      {"0Xff", 0xFF},
      {"0", 0},
      {"18446744073709551615", UINT64_MAX},
      {"", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"12ab", std::nullopt},
      {"$12G", std::nullopt},
      {"18446744073709551616", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::ParseCommandNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
