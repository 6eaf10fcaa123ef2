#pragma once
// The double-byte rule of GBK (code page 936): which bytes open a two-byte
// character. Every text of the program and every name in its files is GBK
// whatever the system's code page (the platform layer converts at the wide
// calls, wide_text.h), so this one rule splits them: a '\' or '/' that is
// the second byte of a character is no separator.
// Pure code: whoever walks bytes of a text takes the rule as a parameter,
// gbk_lead_bytes() in the product.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class LeadBytes {
 public:
  constexpr LeadBytes() = default;
  // Code page 936 (GBK): 0x81 to 0xFE open a two-byte character.
  static constexpr LeadBytes gbk() { return LeadBytes(0, 0, ~uint64_t{0} << 1, ~uint64_t{0} >> 1); }
  // No byte opens a pair: how a single-byte code page would split the same
  // bytes. For tests that show the GBK rule is the one applied.
  static constexpr LeadBytes single_byte() { return LeadBytes(); }

  constexpr bool is_lead(unsigned char c) const { return ((lead_[c >> 6] >> (c & 63)) & 1) != 0; }

  // Bytes of the character starting at text[i]: 2 for a lead byte with a byte
  // after it, else 1 (a lead byte at the very end stands alone).
  size_t char_length(const std::string& text, size_t i) const {
    return is_lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }

 private:
  constexpr LeadBytes(uint64_t a, uint64_t b, uint64_t c, uint64_t d) : lead_{a, b, c, d} {}
  uint64_t lead_[4] = {0, 0, 0, 0};  // bit c % 64 of word c / 64: byte c opens a pair
};

// The rule of every text of the program: GBK's, on every system. A constant,
// so asking for it costs no one-time set-up.
inline constexpr LeadBytes kGbkLeadBytes = LeadBytes::gbk();
inline const LeadBytes& gbk_lead_bytes() { return kGbkLeadBytes; }

// True when text is GBK as code page 936 writes it: ASCII bytes, and pairs of
// a lead byte 0x81-0xFE and a trail byte 0x40-0x7E or 0x80-0xFE. A lone lead
// byte, a pair with another second byte, and 0x80 or 0xFF alone are not.
inline bool is_gbk_text(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) continue;
    if (c == 0x80 || c == 0xFF || i + 1 == text.size()) return false;
    const unsigned char t = static_cast<unsigned char>(text[++i]);
    if (t < 0x40 || t == 0x7F || t == 0xFF) return false;
  }
  return true;
}

}  // namespace platform
