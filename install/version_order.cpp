/*
 * Parses dotted versions of up to four numeric parts and orders two versions part by part.
 */
#include "install/version_order.h"

namespace install {

bool parse_version(const std::string& text, uint32_t numbers[4]) {
  for (int i = 0; i < 4; ++i) numbers[i] = 0;
  int part = 0;
  size_t digits = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      if (digits == 0) return false;  // empty part: "", "1..2", ".1", "1."
      if (i == text.size()) return true;
      // A fifth part fails, so "1.2.3.4.5" is rejected.
      if (++part == 4) return false;
      digits = 0;
      continue;
    }
    // At most nine digits keep each part at or below 999999999, within uint32_t; "1.2.3" gives 1,
    // 2, 3, 0.
    if (text[i] < '0' || text[i] > '9' || ++digits > 9) return false;
    numbers[part] = numbers[part] * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  return true;
}

int compare_versions(const std::string& a, const std::string& b) {
  uint32_t x[4], y[4];
  const bool read_a = parse_version(a, x), read_b = parse_version(b, y);
  // Unparsable text sorts below any valid version, and two unparsable texts compare equal.
  if (!read_a || !read_b) return read_a == read_b ? 0 : (read_a ? 1 : -1);
  // Missing parts count as zero, so "1.2" equals "1.2.0".
  for (int i = 0; i < 4; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

}  // namespace install
