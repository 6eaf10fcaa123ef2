// The cost of the programs' number text (platform/float_text.h) against the
// C99 printf of the toolchain's runtime (__mingw_snprintf), which gave the
// same texts before, measured in the same run.
//
// Run (from the build folder, after building):
//   ./wine-run bench/number_text/number_text_bench.exe [COUNT]
// COUNT (default 20000) values of each kind:
//   - sizes as the folder pages show them (a count / 1,024,000 in hundredths)
//     at 13 digits, the setup's only use;
//   - random bit patterns over the whole range at 17 digits, the table dump's
//     worst case (exponents up to +-308 need the longest exact expansions).
// Prints microseconds per text for each side and the ratio ours / printf.
// Best of five rounds each.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/float_text.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class Make>
double best_microseconds_per_text(const std::vector<double>& values, Make make) {
  double best = 1e300;
  size_t sink = 0;
  for (int round = 0; round < 5; ++round) {
    const Clock::time_point start = Clock::now();
    for (double value : values) sink += make(value);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / values.size();
    best = std::min(best, us);
  }
  if (sink == 0) std::printf("(no text)\n");
  return best;
}

void compare(const char* kind, const std::vector<double>& values, int significant) {
  const double ours = best_microseconds_per_text(
      values, [&](double v) { return platform::float_text(v, significant).size(); });
  const double runtime = best_microseconds_per_text(values, [&](double v) {
    char text[64];
    return static_cast<size_t>(__mingw_snprintf(text, sizeof text, "%.*g", significant, v));
  });
  std::printf("%-40s float_text %7.3f us  printf %7.3f us  ratio %.2f\n", kind, ours, runtime, ours / runtime);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  std::mt19937_64 random(1);
  std::vector<double> sizes, anything;
  for (int i = 0; i < count; ++i) {
    const double megabytes = static_cast<int32_t>(random()) / 1024000.0;
    sizes.push_back(static_cast<double>(static_cast<int64_t>(megabytes * 100)) / 100);
    uint64_t bits = random();
    if ((bits >> 52 & 0x7FF) == 0x7FF) bits ^= uint64_t{1} << 52;  // no infinities or NaNs
    double value;
    std::memcpy(&value, &bits, sizeof value);
    anything.push_back(value);
  }
  compare("page sizes at 13 digits", sizes, 13);
  compare("random doubles at 17 digits", anything, 17);
  return 0;
}
