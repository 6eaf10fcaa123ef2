/*
 * Seeds and draws from rand(); seed_offset makes close seedings differ.
 */
#include "platform/random.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

namespace platform {

static std::atomic<uint32_t> seed_offset{0};

void set_random_seed() {
  uint32_t seed = GetTickCount() + seed_offset.load();
  seed_offset += (seed & 0xFF) + 100;
  std::srand(seed);
}

int32_t random_number(int32_t min, int32_t max) {
  if (max < min) return min;
  int64_t span = static_cast<int64_t>(max) - min + 1;
  // span is 64-bit: min INT32_MIN, max INT32_MAX gives 2^32, beyond int32.
  return static_cast<int32_t>(min + static_cast<int64_t>(std::rand()) % span);
}

}  // namespace platform
