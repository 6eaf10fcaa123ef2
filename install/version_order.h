#pragma once
// The order of the program's versions ("1.0.0", "1.2.10"): which of two
// releases is the newer one. Pure.
#include <cstdint>
#include <string>

namespace install {

// The numbers of a version text: one to four decimal numbers of at most nine
// digits each, separated by single dots, nothing else (no blanks, no sign, no
// suffix). Missing numbers are 0. False for anything else.
bool parse_version(const std::string& text, uint32_t numbers[4]);

// -1 when a is older than b, 0 when they are the same release ("1.2" and
// "1.2.0" are), 1 when a is newer. A text parse_version refuses is older than
// every version it reads, and the same as another refused text: an entry with
// no readable version is upgraded, never a reason to refuse.
int compare_versions(const std::string& a, const std::string& b);

}  // namespace install
