#include "platform/text.h"

#include <cmath>

#include "platform/float_text.h"

namespace platform {

std::string remove_all_spaces(const std::string& text, const LeadBytes& rule) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (rule.char_length(text, i) == 2) {
      if (!(c == 0xA1 && static_cast<unsigned char>(text[i + 1]) == 0xA1)) out.append(text, i, 2);
      i += 2;
      continue;
    }
    if (c != 0x20) out.push_back(static_cast<char>(c));
    ++i;
  }
  return out;
}

static std::string group_thousands(const std::string& plain) {
  size_t start = (!plain.empty() && plain[0] == '-') ? 1 : 0;
  size_t int_end = plain.find_first_of(".eE", start);
  if (int_end == std::string::npos) int_end = plain.size();
  // Exponent notation (huge values) is left alone: it has no digit groups.
  if (plain.find_first_of("eE") != std::string::npos) return plain;
  std::string out = plain.substr(0, start);
  size_t digits = int_end - start;
  for (size_t i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0) out.push_back(',');
    out.push_back(plain[start + i]);
  }
  out.append(plain, int_end, std::string::npos);
  return out;
}

double power_of_ten(int n) {
  long double factor = 10, result = 1;
  for (; n > 0; n >>= 1) {
    if (n & 1) result *= factor;
    factor *= factor;
  }
  // Stored, so the rounding to double happens here and not at whichever
  // later point the compiler spills an x87 register.
  volatile double rounded = static_cast<double>(result);
  return rounded;
}

std::string number_to_text(double value, int decimals, bool thousands) {
  if (decimals < 0) decimals = 0;
  const double scale = power_of_ten(decimals);
  double scaled = std::fabs(value) * scale + 1e-12;
  double whole = std::floor(scaled);
  if (scaled - whole >= 0.5) whole += 1.0;
  double rounded = whole / scale;
  if (value < 0 && rounded != 0) rounded = -rounded;

  std::string out = float_text(rounded, 13);
  if (decimals > 0 && out.find_first_of("eE") == std::string::npos) {
    size_t point = out.find('.');
    if (point == std::string::npos) {
      out.push_back('.');
      point = out.size() - 1;
    }
    size_t have = out.size() - point - 1;
    if (have < static_cast<size_t>(decimals)) out.append(static_cast<size_t>(decimals) - have, '0');
  }
  return thousands ? group_thousands(out) : out;
}

std::string text_left(const std::string& text, int n) {
  if (n <= 0) return std::string();
  return text.substr(0, static_cast<size_t>(n));
}

int find_text_reverse(const std::string& text, const std::string& part, const LeadBytes& rule) {
  if (part.empty() || part.size() > text.size()) return -1;
  int found = -1;
  for (size_t i = 0; i + part.size() <= text.size();) {
    if (text.compare(i, part.size(), part) == 0) found = static_cast<int>(i) + 1;
    i += rule.char_length(text, i);
  }
  return found;
}

size_t last_backslash_position(const std::string& text, const LeadBytes& rule) {
  size_t found = std::string::npos;
  for (size_t i = 0; i < text.size();) {
    const size_t length = rule.char_length(text, i);
    if (length == 1 && text[i] == '\\') found = i;
    i += length;
  }
  return found;
}

std::string to_bytes(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace platform
