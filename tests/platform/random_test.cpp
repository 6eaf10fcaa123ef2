#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

TEST(RandomNumber, StaysWithinBoundsAndCoversSmallRanges) {
  platform::set_random_seed();
  std::set<int32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    int32_t v = platform::random_number(-3, 6);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 6);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(platform::random_number(5, 5), 5);
  EXPECT_EQ(platform::random_number(9, 2), 9);  // max < min
}

TEST(RandomNumber, WideRangesReachOnlyMinPlus32767) {
  platform::set_random_seed();
  int32_t top = 0;
  for (int i = 0; i < 5000; ++i) {
    int32_t v = platform::random_number(10000000, 99999999);
    ASSERT_GE(v, 10000000);
    ASSERT_LE(v, 10000000 + 32767);
    if (v > top) top = v;
  }
  EXPECT_GT(top, 10000000 + 16384);  // the draws do spread over the reachable span
  int32_t full = platform::random_number(INT32_MIN, INT32_MAX);  // span overflows 32 bits
  EXPECT_LE(full, INT32_MIN + 32767);
}

std::vector<int32_t> draws() {
  std::vector<int32_t> v;
  for (int i = 0; i < 8; ++i) v.push_back(platform::random_number(0, 1000000));
  return v;
}

TEST(SetRandomSeed, ReseedingWithinOneTickStillChangesTheSequence) {
  platform::set_random_seed();
  std::vector<int32_t> a = draws();
  platform::set_random_seed();
  std::vector<int32_t> b = draws();
  EXPECT_NE(a, b);
}

}  // namespace
