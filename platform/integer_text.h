#pragma once
// Digits of unsigned integers, as printf's "%0<n>u" and "%0<n>X" write them.
// Pure code: no Win32 calls, no C runtime formatting.
#include <cstdint>
#include <string>

namespace platform {

// Decimal digits of value, with leading zeros up to `width` digits
// (printf's "%0<width>u"); never cut when longer. width 1 gives the plain
// number, "0" for zero.
std::string decimal_text(uint32_t value, int width = 1);

// Upper-case hexadecimal digits of value, with leading zeros up to `width`
// digits (printf's "%0<width>X"); never cut when longer.
std::string hex_text(uint32_t value, int width = 1);

}  // namespace platform
