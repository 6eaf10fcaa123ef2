#pragma once
// Text services over GBK byte strings. Pure code: no Win32 calls. Functions
// that step over double-byte characters take the rule (gbk_lead_bytes() in
// platform/lead_bytes.h, the one of every text whatever the system).
#include <cstdint>
#include <string>

#include "platform/lead_bytes.h"

namespace platform {

// Drops ASCII blanks (0x20) and, where A1 is a lead byte, the GBK full-width
// blank (A1 A1); tabs and all else stay. Double-byte characters are stepped
// over whole, so a trail byte of 0xA1 followed by a lead byte 0xA1 is never
// mistaken for a blank.
std::string remove_all_spaces(const std::string& text, const LeadBytes& rule);

// 10^n for n >= 0, bit for bit as the C runtime's pow(10, n) gives it as a
// double: powers squared and multiplied in x87 extended precision, rounded to
// double once. Exact up to 10^22; above, one unit in the last place off the
// nearest double at a few n (10^126); infinite from 10^309. 1 for n <= 0.
double power_of_ten(int n);

// value rounded half away from zero to `decimals` places (|value| x 10^n +
// 1e-12, integer part raised by one when the fraction is 0.5 or more), written
// as printf's "%.13g" writes it (float_text.h; "." as the point whatever the
// locale), then padded with zeros to exactly `decimals` places when
// decimals > 0. With thousands = true the integer digits are grouped with ","
// every three.
std::string number_to_text(double value, int decimals, bool thousands = false);

// The first n bytes of text (all of it when shorter); empty when n <= 0.
std::string text_left(const std::string& text, int n);

// 1-based byte position of the last occurrence of part in text, -1 when none
// (or part is empty). Double-byte characters are stepped over whole: a match
// may only begin on a character boundary.
int find_text_reverse(const std::string& text, const std::string& part, const LeadBytes& rule);

// 0-based byte index of the last path separator '\' that is a character of its
// own (not the second byte of a double-byte character); std::string::npos
// when none.
size_t last_backslash_position(const std::string& text, const LeadBytes& rule);

// Length of a byte string; 0 for an empty one.
inline int32_t bytes_length(const std::string& bytes) { return static_cast<int32_t>(bytes.size()); }

// The 4 bytes of value, least significant first.
std::string to_bytes(int32_t value);
// The bytes of a text, without a terminator.
inline std::string to_bytes(const std::string& text) { return text; }
inline std::string to_bytes(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace platform
