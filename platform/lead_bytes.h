#pragma once
// The double-byte rule of an ANSI code page: which bytes open a two-byte
// character. Windows splits an ANSI path by the code page of its ANSI calls
// (the system's, GetACP): a '\' or '/' that is the second byte of a character
// is no separator, and on a single-byte code page every byte is a character.
// Pure code: whoever walks bytes of a text takes the rule as a parameter;
// platform/code_page.h gives the system's rule, LeadBytes::gbk() the one of
// texts that are GBK whatever the system (the table file's field names).
#include <bitset>
#include <cstddef>
#include <string>

namespace platform {

class LeadBytes {
 public:
  // Code page 936 (GBK): 0x81 to 0xFE open a two-byte character.
  static LeadBytes gbk() {
    LeadBytes rule;
    for (int c = 0x81; c <= 0xFE; ++c) rule.lead_.set(static_cast<size_t>(c));
    return rule;
  }
  // A single-byte code page (1252 and the like; also 65001, whose multi-byte
  // characters never hold an ASCII byte): no byte opens a pair.
  static LeadBytes single_byte() { return LeadBytes(); }
  // The rule is_lead(c) gives for each of the 256 bytes.
  template <class Predicate>
  static LeadBytes from(Predicate is_lead) {
    LeadBytes rule;
    for (int c = 0; c < 256; ++c)
      if (is_lead(static_cast<unsigned char>(c))) rule.lead_.set(static_cast<size_t>(c));
    return rule;
  }

  bool is_lead(unsigned char c) const { return lead_.test(c); }

  // Bytes of the character starting at text[i]: 2 for a lead byte with a byte
  // after it, else 1 (a lead byte at the very end stands alone).
  size_t char_length(const std::string& text, size_t i) const {
    return is_lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }

 private:
  std::bitset<256> lead_;
};

}  // namespace platform
