#include "platform/float_text.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Every finite double is m x 2^e with m < 2^53 and -1074 <= e <= 971. Its
// exact decimal expansion is the integer m x 2^e (e >= 0) or m x 5^-e shifted
// -e places to the right (e < 0). The larger of the two, m x 5^1074 (2547
// bits), has 767 digits: 86 groups of nine.
constexpr int kGroups = 86;
// More requested digits than any double has are zeros, which the text drops.
constexpr int kMostDigits = 800;
constexpr uint32_t kGroupBase = 1000000000;

// Unsigned integer held as decimal groups of nine digits, least significant
// first, so that its digits need no conversion at the end.
class DecimalNumber {
 public:
  explicit DecimalNumber(uint64_t value) {
    do {
      groups_[used_++] = static_cast<uint32_t>(value % kGroupBase);
      value /= kGroupBase;
    } while (value);
  }

  // Multiplies by factor (1 to 2^31).
  void multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (int i = 0; i < used_; ++i) {
      const uint64_t product = static_cast<uint64_t>(groups_[i]) * factor + carry;
      groups_[i] = static_cast<uint32_t>(product % kGroupBase);
      carry = product / kGroupBase;
    }
    while (carry) {
      groups_[used_++] = static_cast<uint32_t>(carry % kGroupBase);
      carry /= kGroupBase;
    }
  }

  // Writes the decimal digits, most significant first, without leading zeros
  // ("0" for zero); returns how many. out holds at least 9 x kGroups bytes.
  int write_digits(char* out) const {
    int length = 0;
    for (int g = used_ - 1; g >= 0; --g) {
      char group[9];
      uint32_t value = groups_[g];
      for (int i = 8; i >= 0; --i) {
        group[i] = static_cast<char>('0' + value % 10);
        value /= 10;
      }
      int from = 0;
      if (g == used_ - 1)
        while (from < 8 && group[from] == '0') ++from;
      std::memcpy(out + length, group + from, static_cast<size_t>(9 - from));
      length += 9 - from;
    }
    return length;
  }

 private:
  uint32_t groups_[kGroups];
  int used_ = 0;
};

// Exact decimal digits of a finite, non-zero |value| (most significant first,
// no leading zeros) and the decimal exponent of the first one.
int exact_digits(uint64_t bits, char* digits, int* exponent) {
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int power_of_two = biased ? biased - 1075 : -1074;
  if (biased) mantissa |= uint64_t{1} << 52;
  // Fewer factors of 5 to multiply by; the value is unchanged.
  while (power_of_two < 0 && (mantissa & 1) == 0) {
    mantissa >>= 1;
    ++power_of_two;
  }
  DecimalNumber number(mantissa);
  int shift = 0;  // value = number x 10^shift
  if (power_of_two > 0) {
    for (int k = power_of_two; k > 0; k -= 31) number.multiply(uint32_t{1} << (k < 31 ? k : 31));
  } else {
    // m x 2^-k = m x 5^k / 10^k; 5^13 is the largest power of 5 below 2^31.
    static const uint32_t kPowersOfFive[] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125,
                                             9765625, 48828125, 244140625, 1220703125};
    for (int k = -power_of_two; k > 0; k -= 13) number.multiply(kPowersOfFive[k < 13 ? k : 13]);
    shift = power_of_two;
  }
  const int count = number.write_digits(digits);
  *exponent = count - 1 + shift;
  return count;
}

}  // namespace

std::string float_text(double value, int significant) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  bits &= ~(uint64_t{1} << 63);
  if ((bits >> 52) == 0x7FF) {
    if (bits & ((uint64_t{1} << 52) - 1)) return "nan";  // the sign is not written
    return negative ? "-inf" : "inf";
  }
  std::string out = negative ? "-" : "";

  // As printf: a negative precision is none given (6), and 0 counts as 1.
  const int precision = significant < 0   ? 6
                        : significant < 1 ? 1
                                          : (significant > kMostDigits ? kMostDigits : significant);
  char digits[9 * kGroups];
  int exponent = 0;
  int count = 1;
  digits[0] = '0';
  if (bits != 0) count = exact_digits(bits, digits, &exponent);

  // Round to `precision` digits, ties to the even digit.
  if (count > precision) {
    const char next = digits[precision];
    bool up = next > '5';
    if (next == '5') {
      bool beyond = false;
      for (int i = precision + 1; i < count && !beyond; ++i) beyond = digits[i] != '0';
      up = beyond || ((digits[precision - 1] - '0') & 1);
    }
    count = precision;
    if (up) {
      int i = precision - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits[0] = '1';  // 99.9 became 100.0: one place more
        ++exponent;
      }
    }
  }
  while (count > 1 && digits[count - 1] == '0') --count;

  if (exponent < -4 || exponent >= precision) {
    out += digits[0];
    if (count > 1) {
      out += '.';
      out.append(digits + 1, static_cast<size_t>(count - 1));
    }
    out += exponent < 0 ? "e-" : "e+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) out += static_cast<char>('0' + magnitude / 100);
    out += static_cast<char>('0' + magnitude / 10 % 10);
    out += static_cast<char>('0' + magnitude % 10);
  } else if (exponent >= 0) {
    const int whole = exponent + 1;
    if (count <= whole) {
      out.append(digits, static_cast<size_t>(count));
      out.append(static_cast<size_t>(whole - count), '0');
    } else {
      out.append(digits, static_cast<size_t>(whole));
      out += '.';
      out.append(digits + whole, static_cast<size_t>(count - whole));
    }
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out.append(digits, static_cast<size_t>(count));
  }
  return out;
}

}  // namespace platform
