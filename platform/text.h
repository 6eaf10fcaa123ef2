#pragma once
// Text services over GBK byte strings. Pure code: no Win32 calls.
#include <string>

namespace platform {

// Drops ASCII blanks (0x20) and GBK full-width blanks (A1 A1); tabs and all
// else stay. Double-byte characters are stepped over whole, so a trail byte
// of 0xA1 followed by a lead byte 0xA1 is never mistaken for a blank.
std::string remove_all_spaces(const std::string& text);

}  // namespace platform
