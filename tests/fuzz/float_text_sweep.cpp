// The programs' number text against the host's printf (float_text_oracle.h)
// over the doubles where conversions go wrong and a million random ones:
// every binary exponent with its smallest, largest and a random mantissa;
// ties (values whose exact expansion ends in a 5) at every precision up to
// 20; the neighbours of each power of ten where the text switches between
// fixed and exponent form; the sizes the folder pages show; random bit
// patterns at 13 and 17 digits, the precisions the programs use. The first
// difference aborts, naming the double.
//   float_text_sweep [RANDOM_COUNT]   (default 1000000)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "tests/fuzz/float_text_oracle.h"

namespace {

constexpr uint64_t kSign = uint64_t{1} << 63;
constexpr uint64_t kMantissa = (uint64_t{1} << 52) - 1;
long g_checked = 0;

uint64_t bits_of(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

void check_signed(uint64_t bits, int significant) {
  float_text_oracle::check(bits, significant);
  float_text_oracle::check(bits ^ kSign, significant);
  g_checked += 2;
}

}  // namespace

int main(int argc, char** argv) {
  const long random_count = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::mt19937_64 random(20261213);

  // Every exponent (zeros, subnormals, infinities and NaNs included).
  for (uint64_t exponent = 0; exponent < 2048; ++exponent) {
    const uint64_t mantissas[] = {0, 1, kMantissa, uint64_t{1} << 51, random() & kMantissa};
    for (uint64_t mantissa : mantissas)
      for (int significant : {13, 17}) check_signed(exponent << 52 | mantissa, significant);
  }

  // Ties: an odd k x 2^-j ends in the digit 5 at the j-th decimal, so it lies
  // halfway between two texts at the precision one below its digit count.
  for (int j = 1; j <= 70; ++j) {
    for (int i = 0; i < 150; ++i) {
      const uint64_t k = (random() >> (11 + random() % 52)) | 1;
      const uint64_t bits = bits_of(std::ldexp(static_cast<double>(k), -j));
      for (int significant = 1; significant <= 20; ++significant) check_signed(bits, significant);
    }
  }

  // Powers of ten and their neighbours: fixed below the precision's
  // exponent, exponent form from it on and below 10^-4, with round-ups
  // across each boundary.
  for (int power = -8; power <= 24; ++power) {
    const uint64_t centre = bits_of(std::pow(10.0, power));
    for (uint64_t step = 0; step <= 8; ++step)
      for (int significant = 1; significant <= 20; ++significant) {
        check_signed(centre + step, significant);
        check_signed(centre - step, significant);
      }
  }

  // Every size the pages can show: a count / 1,024,000 rounded to hundredths.
  for (int hundredths = 0; hundredths <= 209716; ++hundredths)
    check_signed(bits_of(hundredths / 100.0), 13);

  for (long i = 0; i < random_count; ++i) {
    const uint64_t bits = random();
    float_text_oracle::check(bits, 13);
    float_text_oracle::check(bits, 17);
    g_checked += 2;
  }
  std::printf("%ld texts agree with printf\n", g_checked);
  return 0;
}
