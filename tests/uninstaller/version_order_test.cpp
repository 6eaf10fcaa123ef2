// The order of versions that decides whether a setup may run over the
// installed program: an older one may not, a newer or the same one may.
#include "install/version_order.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Order {
  const char* a;
  const char* b;
  int expected;  // compare_versions(a, b)
};

TEST(VersionOrder, ComparesNumberByNumberNotAsText) {
  const Order cases[] = {
      {"1.0.0", "1.0.0", 0},
      {"1.0.0", "1.0.1", -1},
      {"1.0.10", "1.0.9", 1},   // as text "1.0.10" < "1.0.9"
      {"1.10.0", "1.9.99", 1},
      {"2.0.0", "1.99.99", 1},
      {"9.9.9", "1.0.0", 1},
      {"1.2", "1.2.0", 0},      // missing numbers are 0
      {"1", "1.0.0.0", 0},
      {"1.2.0.1", "1.2", 1},    // a fourth number counts
      {"01.002.0", "1.2.0", 0},  // leading zeros are the same number
      {"999999999.0", "1.0", 1},
      // What is no version is older than every version, and the same as
      // another such text: an entry without one is upgraded.
      {"", "1.0.0", -1},
      {"1.0.0", "", 1},
      {"abc", "", 0},
      {"1.0.0-beta", "0.0.1", -1},
      {"1..0", "0.1", -1},
      {"1.0.", "0.1", -1},
      {".1", "0.1", -1},
      {" 1.0", "0.1", -1},
      {"1.0.0.0.0", "0.1", -1},  // five numbers
      {"1000000000.0", "0.1", -1},  // ten digits
      {"-1.0", "0.1", -1},
  };
  for (const Order& c : cases) {
    EXPECT_EQ(install::compare_versions(c.a, c.b), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
    EXPECT_EQ(install::compare_versions(c.b, c.a), -c.expected) << '"' << c.b << "\" vs \"" << c.a << '"';
  }
}

TEST(VersionOrder, ReadsTheNumbersTheEntryStores) {
  uint32_t n[4];
  ASSERT_TRUE(install::parse_version("3.14.159", n));
  EXPECT_EQ(n[0], 3u);
  EXPECT_EQ(n[1], 14u);
  EXPECT_EQ(n[2], 159u);
  EXPECT_EQ(n[3], 0u);
  ASSERT_TRUE(install::parse_version("7", n));
  EXPECT_EQ(n[0], 7u);
  EXPECT_EQ(n[1], 0u);
  EXPECT_FALSE(install::parse_version("7.x", n));
}

}  // namespace
