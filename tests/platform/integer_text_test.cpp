// Integer digits against fixed cases and against the C99 printf of this
// toolchain's runtime (__mingw_snprintf), which wrote the date stamps and
// folder names before.
#include "platform/integer_text.h"

#include <cstdint>
#include <cstdio>
#include <random>

#include <gtest/gtest.h>

namespace {

TEST(IntegerText, PaddedDecimalAndUpperCaseHex) {
  struct Case { uint32_t value; int width; const char* decimal; const char* hex; } cases[] = {
      {0, 1, "0", "0"},
      {0, 4, "0000", "0000"},
      {7, 2, "07", "07"},
      {2026, 4, "2026", "07EA"},
      {123456, 4, "123456", "1E240"},  // never cut
      {0xABCDEF, 8, "11259375", "00ABCDEF"},
      {0xFFFFFFFF, 8, "4294967295", "FFFFFFFF"},
      {59, 0, "59", "3B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::decimal_text(c.value, c.width), c.decimal) << c.decimal;
    EXPECT_EQ(platform::hex_text(c.value, c.width), c.hex) << c.hex;
  }
  std::mt19937 random(3);
  for (int i = 0; i < 2000; ++i) {
    const uint32_t value = random() >> (random() % 32);
    const int width = static_cast<int>(random() % 12);
    char decimal[32], hex[32];
    __mingw_snprintf(decimal, sizeof decimal, "%0*u", width, value);
    __mingw_snprintf(hex, sizeof hex, "%0*X", width, value);
    ASSERT_EQ(platform::decimal_text(value, width), decimal);
    ASSERT_EQ(platform::hex_text(value, width), hex);
  }
}

}  // namespace
