#pragma once
// The C library's random number generator, seeded from the clock.
#include <cstdint>

namespace platform {

// Seeds the C library generator (per thread) with GetTickCount() + c, where c
// starts at 0 and grows by the seed's low byte + 100 at every seeding, so two
// seedings within one clock tick still differ.
void set_random_seed();

// min + (rand() mod (max - min + 1)); rand() yields 0 to 32,767, so a wider
// range gives only min to min + 32,767. min when max < min.
int32_t random_number(int32_t min, int32_t max);

}  // namespace platform
