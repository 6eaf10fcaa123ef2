#pragma once
// Reading command-line options of the form /NAME or /NAME=value against a
// table of known names. Pure code: no Win32 calls.
#include <string>
#include <vector>

namespace platform {

// One known option. The name is ASCII and matched without regard to case.
struct OptionSpec {
  const char* name;  // without the leading "/" or "-"
  bool takes_value;  // written as NAME=value (the value may not be empty)
};

// An option found on the command line, its name spelled as in the table.
struct FoundOption {
  std::string name;
  std::string value;  // empty for an option without a value
};

// Why an argument was refused.
enum class OptionFault {
  kNone,
  kNotAnOption,      // does not start with "/" or "-", or holds no name
  kUnknown,          // a name the table does not hold
  kMissingValue,     // NAME or NAME= for an option that takes a value
  kUnexpectedValue,  // NAME=... for an option that takes none
  kRepeated,         // the same option given twice
};

struct OptionsResult {
  std::vector<FoundOption> options;  // in command-line order
  OptionFault fault = OptionFault::kNone;
  std::string faulty_argument;  // the argument as given, when fault != kNone
};

// Reads every argument as one option: "/" or "-", the name, and for an option
// that takes a value "=" and the value (everything after the first "=", as the
// argument holds it). Stops at the first faulty argument.
OptionsResult read_options(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

// The value of option `name` in result (case-insensitive), nullptr when absent.
const FoundOption* find_option(const OptionsResult& result, const char* name);

}  // namespace platform
