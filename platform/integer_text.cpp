/*
 * Turns an unsigned 32-bit value into decimal or upper-case hex digits through std::to_chars,
 * zero-padded to a width.
 */
#include "platform/integer_text.h"

#include <charconv>

namespace platform {
namespace {

std::string padded_digits(uint32_t value, int base, int width) {
  char digits[32];
  const char* end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
  std::string out;
  if (width > end - digits) out.assign(static_cast<size_t>(width - (end - digits)), '0');
  // to_chars writes lower-case hex letters, and each one is lifted to upper case, so 255 at width
  // 4 gives "ff", two zeros, then "00FF".
  for (const char* p = digits; p != end; ++p) out += (*p >= 'a' && *p <= 'f') ? static_cast<char>(*p - 'a' + 'A') : *p;
  return out;
}

}  // namespace

std::string decimal_text(uint32_t value, int width) { return padded_digits(value, 10, width); }

std::string hex_text(uint32_t value, int width) { return padded_digits(value, 16, width); }

}  // namespace platform
