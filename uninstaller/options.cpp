/*
 * Parses the uninstaller's arguments into Options and builds the argument text its temporary copy
 * receives. The two functions mirror each other: handoff_arguments writes /S, a quoted /LOG= and
 * /HANDOFF=answer,waiter, and parse_options reads those same three options back through
 * platform::read_options.
 */
#include "uninstaller/options.h"

#include <cstdlib>

#include "platform/options.h"

namespace uninstaller {

namespace {

const char kHandoffOption[] = "HANDOFF";

// Accepts only 1 to 10 ASCII digits and rejects a result of zero, so "", "0", "-5" and "12a" all
// fail and a zero handle is never taken.
bool parse_number(const std::string& text, uintptr_t* value) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *value = static_cast<uintptr_t>(std::strtoul(text.c_str(), nullptr, 10));
  return *value != 0;
}

}  // namespace

bool parse_options(const std::vector<std::string>& args, Options* options) {
  *options = Options();
  const platform::OptionsResult result =
      platform::read_options(args, {{"S", false}, {"LOG", true}, {kHandoffOption, true}});
  if (result.fault != platform::OptionFault::kNone) return false;
  options->silent = platform::find_option(result, "S") != nullptr;
  if (const platform::FoundOption* log = platform::find_option(result, "LOG")) options->log_file = log->value;
  if (const platform::FoundOption* handoff = platform::find_option(result, kHandoffOption)) {
    // The value splits at its first comma: "120,348" gives answer 120 and waiter 348. With no
    // comma, or a further comma left in the second part, the option is rejected.
    const size_t comma = handoff->value.find(',');
    if (comma == std::string::npos || !parse_number(handoff->value.substr(0, comma), &options->answer_handle) ||
        !parse_number(handoff->value.substr(comma + 1), &options->waiter_handle))
      return false;
    options->handed_off = true;
  }
  return true;
}

std::string handoff_arguments(const Options& options, uintptr_t answer_handle, uintptr_t waiter_handle) {
  std::string out;
  if (options.silent) out += " /S";
  if (!options.log_file.empty()) out += " \"/LOG=" + options.log_file + "\"";
  out += " /" + std::string(kHandoffOption) + "=" + std::to_string(answer_handle) + "," +
         std::to_string(waiter_handle);
  return out;
}

}  // namespace uninstaller
