#pragma once
// Splitting a program's command line into arguments. Pure code: no Win32
// calls. The line is bytes in the ANSI code page; double-byte characters are
// stepped over whole, so a trail byte 0x5C is never read as a backslash.
#include <string>
#include <vector>

#include "platform/lead_bytes.h"

namespace platform {

// How a run of backslashes in front of a double quote is read.
enum class QuoteRule {
  // CommandLineToArgvW's rules: 2n backslashes and a quote give n backslashes
  // and the quote opens or closes a quoted part; 2n+1 backslashes and a quote
  // give n backslashes and a literal quote; backslashes elsewhere are literal;
  // inside a quoted part each third quote of a run of quotes is literal.
  kWindows,
  // For values that are paths (which never hold a double quote): every
  // backslash is literal and every quote opens or closes a quoted part, so
  // "C:\My Shop\" is the folder C:\My Shop\ and not an open quote.
  kPaths,
};

// Splits line as CommandLineToArgvW does: the first argument is the program's
// name (up to the next quote when it starts with one, else up to the next
// blank or tab, with no backslash rule); the others are separated by blanks
// and tabs outside quoted parts and read by `rule`. A quoted empty text ("")
// is an argument of its own. An empty line gives no argument at all.
// Double-byte characters by rule: GBK's (platform/lead_bytes.h) for a
// line from GetCommandLineW (in GBK).
std::vector<std::string> split_command_line(const std::string& line, QuoteRule rule, const LeadBytes& rule_bytes);

// The arguments after the program's name, for a program whose option values
// are paths: split by QuoteRule::kWindows; when that leaves a double quote
// inside any argument (only a backslash or a run of quotes makes one, and no
// path can hold it) the whole line is split by QuoteRule::kPaths instead. So
// /D="C:\My Shop\" /S gives the two arguments /D=C:\My Shop\ and /S.
std::vector<std::string> option_arguments(const std::string& line, const LeadBytes& rule_bytes);

}  // namespace platform
