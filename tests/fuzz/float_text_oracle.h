#pragma once
// The host C library's printf as the oracle for platform::float_text: glibc
// converts exactly (every digit of the binary value, ties to even), as the
// C99 printf of the Windows toolchain's runtime does. One difference is
// known and kept: glibc writes "-nan" for a NaN with its sign bit set, the
// Windows runtime (and float_text) "nan".
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/float_text.h"

namespace float_text_oracle {

inline std::string printf_text(double value, int significant) {
  if (std::isnan(value)) return "nan";
  char text[1200];
  std::snprintf(text, sizeof text, "%.*g", significant, value);
  return text;
}

// Aborts, naming the double, when float_text differs from printf.
inline void check(uint64_t bits, int significant) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  const std::string expected = printf_text(value, significant);
  const std::string text = platform::float_text(value, significant);
  if (text != expected) {
    std::fprintf(stderr, "float_text(0x%016llx, %d) = \"%s\", printf gives \"%s\"\n",
                 static_cast<unsigned long long>(bits), significant, text.c_str(), expected.c_str());
    std::abort();
  }
}

}  // namespace float_text_oracle
