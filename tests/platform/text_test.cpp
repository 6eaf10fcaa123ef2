#include "platform/text.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "platform/lead_bytes.h"

namespace {

TEST(RemoveAllSpaces, DropsAsciiAndFullWidthBlanksOnly) {
  struct Case { std::string in, out; } cases[] = {
      {"", ""},
      {"   ", ""},
      {" C:\\Program Files\\ ", "C:\\ProgramFiles\\"},
      {"a\tb", "a\tb"},
      {"\xA1\xA1x\xA1\xA1", "x"},             // full-width blanks
      {"\xB0\xA1\xA1\xA1", "\xB0\xA1"},       // trail byte A1 then a real blank
      {"安 装", "安装"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::remove_all_spaces(c.in, platform::LeadBytes::gbk()), c.out) << c.in;
  // On a single-byte code page A1 A1 are two characters, not a blank.
  EXPECT_EQ(platform::remove_all_spaces("\xA1\xA1 x", platform::LeadBytes::single_byte()), "\xA1\xA1x");
}

TEST(NumberToText, RoundsHalfAwayFromZeroAndPadsDecimals) {
  struct Case { double value; int decimals; bool thousands; const char* out; } cases[] = {
      {2, 2, false, "2.00"},
      {1234.567, 2, false, "1234.57"},
      {0.5, 0, false, "1"},
      {-0.5, 0, false, "-1"},
      {1.5, 0, false, "2"},
      {2.5, 0, false, "3"},         // not banker's rounding
      {0.125, 2, false, "0.13"},
      {2.675, 2, false, "2.68"},    // 267.4999... in binary; the 1e-12 nudge lifts it
      {1.005, 2, false, "1.01"},
      {-1.005, 2, false, "-1.01"},
      {0.004, 2, false, "0.00"},
      {-0.004, 2, false, "0.00"},   // no "-0.00"
      {7, 0, false, "7"},
      {1.1, 3, false, "1.100"},
      {3.14159, 4, false, "3.1416"},
      {19.99, 1, false, "20.0"},
      {123456789012.0, 0, false, "123456789012"},
      {1234567.891, 2, true, "1,234,567.89"},
      {-1234.5, 1, true, "-1,234.5"},
      {999, 0, true, "999"},
      {1000, 2, true, "1,000.00"},
      {0.25, -1, false, "0"},       // negative decimals count as none
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::number_to_text(c.value, c.decimals, c.thousands), c.out)
        << c.value << " with " << c.decimals << " decimals";
}

TEST(PowerOfTen, SameBitsAsTheRuntimesPow) {
  for (int n = -3; n <= 400; ++n) {
    // Stored first: pow hands back its result in an x87 register, wider than
    // a double.
    volatile double runtime = std::pow(10.0, n < 0 ? 0 : n);
    const double expected = runtime, ours = platform::power_of_ten(n);
    uint64_t expected_bits, our_bits;
    std::memcpy(&expected_bits, &expected, sizeof expected);
    std::memcpy(&our_bits, &ours, sizeof ours);
    EXPECT_EQ(our_bits, expected_bits) << "10^" << n;
  }
}

std::string c_runtime_text(double value, int significant) {
  char text[64];
  __mingw_snprintf(text, sizeof text, "%.*g", significant, value);
  return text;
}

// The number text as it was made before: the same rounding, pow for the
// scale and the runtime's "%.13g".
std::string number_text_with_the_runtime(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  double scaled = std::fabs(value) * scale + 1e-12;
  double whole = std::floor(scaled);
  if (scaled - whole >= 0.5) whole += 1.0;
  double rounded = whole / scale;
  if (value < 0 && rounded != 0) rounded = -rounded;
  std::string out = c_runtime_text(rounded, 13);
  if (decimals > 0 && out.find_first_of("eE") == std::string::npos) {
    size_t point = out.find('.');
    if (point == std::string::npos) {
      out.push_back('.');
      point = out.size() - 1;
    }
    const size_t have = out.size() - point - 1;
    if (have < static_cast<size_t>(decimals)) out.append(static_cast<size_t>(decimals) - have, '0');
  }
  return out;
}

TEST(NumberToText, SameTextAsWithTheRuntimesPowAndPrintf) {
  // Sizes as the folder pages show them: any 32-bit count / 1,024,000.
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    const double megabytes = static_cast<int32_t>(random()) / 1024000.0;
    ASSERT_EQ(platform::number_to_text(megabytes, 2), number_text_with_the_runtime(megabytes, 2)) << megabytes;
  }
  // Every scale the runtime's pow gives as a double, including those above
  // 10^22 that are not the nearest double (10^126).
  const double values[] = {1.0, 0.1, 2.675, 1234.5678, 1e-300, 1.7e308, 3.0e-200};
  for (int decimals = 0; decimals <= 308; ++decimals)
    for (double value : values)
      ASSERT_EQ(platform::number_to_text(value, decimals), number_text_with_the_runtime(value, decimals))
          << value << " with " << decimals << " decimals";
}

TEST(TextLeft, TakesLeadingBytes) {
  EXPECT_EQ(platform::text_left("ABCDEF", 3), "ABC");
  EXPECT_EQ(platform::text_left("AB", 5), "AB");
  EXPECT_EQ(platform::text_left("AB", 0), "");
  EXPECT_EQ(platform::text_left("AB", -2), "");
  EXPECT_EQ(platform::text_left("", 2), "");
}

TEST(FindTextReverse, LastMatchOnCharacterBoundaries) {
  struct Case { std::string text, part; int pos; } cases[] = {
      {"abcabc", "bc", 5},
      {"abcabc", "abc", 4},
      {"abc", "x", -1},
      {"", "a", -1},
      {"abc", "", -1},
      {"ab", "abc", -1},
      {"C:\\安装\\程序\\", "\\", 13},
      // 0xB0 0x5C is one GBK character: its trail byte is no backslash.
      {"\xB0\x5C" "a", "\\", -1},
      {"\xB0\x5C\\", "\\", 3},
      // "装安" is D7 B0 B0 B2: the bytes B0 B0 straddle two characters.
      {"装安", "\xB0\xB0", -1},
      {"安装安装", "安装", 5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::find_text_reverse(c.text, c.part, platform::LeadBytes::gbk()), c.pos) << c.text << " / " << c.part;
  EXPECT_EQ(platform::find_text_reverse("\xB0\x5C" "a", "\\", platform::LeadBytes::single_byte()), 2);
}

TEST(LastBackslashPosition, SkipsSecondBytesOfTheRulesDoubleByteCharacters) {
  const platform::LeadBytes gbk = platform::LeadBytes::gbk();
  EXPECT_EQ(platform::last_backslash_position("C:\\a\\b", gbk), 4u);
  EXPECT_EQ(platform::last_backslash_position("\xB0\x5C", gbk), std::string::npos);
  EXPECT_EQ(platform::last_backslash_position("a\\\xB0\x5C", gbk), 1u);
  EXPECT_EQ(platform::last_backslash_position("", gbk), std::string::npos);
  // On a single-byte code page 0x5C is always a backslash.
  EXPECT_EQ(platform::last_backslash_position("a\\\xB0\x5C", platform::LeadBytes::single_byte()), 3u);
}

// The product's one rule is GBK's whatever the system's code page: a 0x5C
// second byte is no separator on any system. Also run under an en_US locale
// (code page 1252) and a UTF-8 one (65001); see CMakeLists.txt.
TEST(CodePageRule, GbkRuleOnEverySystem) {
  const platform::LeadBytes& rule = platform::gbk_lead_bytes();
  for (int c = 0; c < 256; ++c) EXPECT_EQ(rule.is_lead(static_cast<unsigned char>(c)), c >= 0x81 && c <= 0xFE) << c;
  EXPECT_EQ(platform::last_backslash_position("a\\\x95\x5C", rule), 1u);
}

TEST(ToBytes, IntegersLittleEndianAndTextsWithoutTerminator) {
  EXPECT_EQ(platform::to_bytes(0x12345678), std::string("\x78\x56\x34\x12", 4));
  EXPECT_EQ(platform::to_bytes(-1), std::string("\xFF\xFF\xFF\xFF", 4));
  EXPECT_EQ(platform::to_bytes(0), std::string(4, '\0'));
  EXPECT_EQ(platform::to_bytes(std::string("安装")), std::string("\xB0\xB2\xD7\xB0"));
  EXPECT_EQ(platform::bytes_length(platform::to_bytes("OP7K2M9QX4R8TZ")), 14);
  EXPECT_EQ(platform::bytes_length(""), 0);
}

}  // namespace
