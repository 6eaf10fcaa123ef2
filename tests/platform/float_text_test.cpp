// The programs' own number text against fixed cases and against the C99
// printf of this toolchain's runtime (__mingw_snprintf), which the programs
// called before and whose text the table files and the pages keep. Built for
// the target, so the 32-bit code and the x87 arithmetic are the ones shipped.
#include "platform/float_text.h"

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>


namespace {

double from_bits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string c_runtime_text(double value, int significant) {
  char text[1200];
  __mingw_snprintf(text, sizeof text, "%.*g", significant, value);
  return text;
}

TEST(FloatText, HardCasesAtThirteenAndSeventeenDigits) {
  struct Case { double value; const char* g13; const char* g17; } cases[] = {
      {0.1, "0.1", "0.10000000000000001"},
      {0.30000000000000004, "0.3", "0.30000000000000004"},
      {9.18, "9.18", "9.1799999999999997"},
      {2097.15, "2097.15", "2097.1500000000001"},
      {1e22, "1e+22", "1e+22"},
      {1e23, "1e+23", "9.9999999999999992e+22"},       // the double below 10^23
      {5e-324, "4.940656458412e-324", "4.9406564584124654e-324"},
      {DBL_MAX, "1.797693134862e+308", "1.7976931348623157e+308"},
      {DBL_MIN, "2.225073858507e-308", "2.2250738585072014e-308"},
      {from_bits(0x000FFFFFFFFFFFFF), "2.225073858507e-308", "2.2250738585072009e-308"},
      // Ties in the exact binary value go to the even digit; a round-up that
      // adds a digit moves the text into exponent form.
      {9999999999999.5, "1e+13", "9999999999999.5"},
      {9999999999998.5, "9999999999998", "9999999999998.5"},
      {999999999999.95, "999999999999.9", "999999999999.94995"},  // below .95 in binary
      {999999999999.96, "1000000000000", "999999999999.95996"},
      // Where fixed and exponent forms meet.
      {1e-5, "1e-05", "1.0000000000000001e-05"},
      {1e-4, "0.0001", "0.0001"},
      {from_bits(0x3F1A36E2EB1C432C), "0.0001", "9.9999999999999991e-05"},
      {9.99999999999995e-5, "0.0001", "9.9999999999999503e-05"},  // rounds up into fixed form
      {1e12, "1000000000000", "1000000000000"},
      {1e13, "1e+13", "10000000000000"},
      {1e16, "1e+16", "10000000000000000"},
      {1e17, "1e+17", "1e+17"},
      {9007199254740992.0, "9.007199254741e+15", "9007199254740992"},
      {9223372036854775808.0, "9.223372036855e+18", "9.2233720368547758e+18"},
      {123456789012345678.0, "1.234567890123e+17", "1.2345678901234568e+17"},
      {100, "100", "100"},
      {-2.5, "-2.5", "-2.5"},
      {0.0, "0", "0"},
      {-0.0, "-0", "-0"},
      {std::numeric_limits<double>::infinity(), "inf", "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf", "-inf"},
      {from_bits(0x7FF8000000000000), "nan", "nan"},
      {from_bits(0xFFF8000000000001), "nan", "nan"},  // no sign on a NaN
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::float_text(c.value, 13), c.g13) << c.g17;
    EXPECT_EQ(platform::float_text(c.value, 17), c.g17) << c.g17;
  }
}

TEST(FloatText, OtherPrecisions) {
  struct Case { double value; int significant; const char* text; } cases[] = {
      {2.5, 1, "2"},  // tie to even
      {3.5, 1, "4"},
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {9.5, 1, "1e+01"},
      {100, 2, "1e+02"},
      {0.5, 0, "0.5"},                     // 0 counts as 1
      {3.14159265358979, -1, "3.14159"},  // negative: printf's default, 6
      {DBL_MAX, 400,
       "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154045"
       "89535143824642343213268894641827684675467035375169860499105765512820762454900903893289440758685084551339423"
       "04583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::float_text(c.value, c.significant), c.text) << c.text;
  // Every digit of the smallest double: 751 of them, then the exponent.
  const std::string all = platform::float_text(5e-324, 800);
  EXPECT_EQ(all.substr(0, 22), "4.94065645841246544176");
  EXPECT_EQ(all.substr(all.size() - 23), "718265533447265625e-324");
  EXPECT_EQ(all.size(), 751u + 1 + 5);
}

// Random doubles of every kind (bit patterns over the whole range, values
// near 1 with short binary fractions, sizes as the pages show them) give the
// runtime's text at 13 and 17 digits and at a random precision.
TEST(FloatText, SameTextAsTheRuntimesPrintf) {
  std::mt19937_64 random(20261213);
  int differences = 0;
  for (int i = 0; i < 60000 && differences < 20; ++i) {
    uint64_t bits = random();
    if (i % 3 == 1) bits = (bits & 0x800FFFFFFFFFF000) | (uint64_t{1000 + random() % 60} << 52);
    double value = from_bits(bits);
    if (i % 3 == 2) value = static_cast<double>(static_cast<int32_t>(random() % 420000000) - 210000000) / 100000.0;
    const int precisions[] = {13, 17, static_cast<int>(random() % 30)};
    for (int significant : precisions) {
      const std::string expected = c_runtime_text(value, significant);
      const std::string text = platform::float_text(value, significant);
      if (text != expected) {
        ++differences;
        ADD_FAILURE() << "bits " << std::hex << bits << std::dec << " at " << significant << ": " << text
                      << " instead of " << expected;
      }
    }
  }
}

}  // namespace
