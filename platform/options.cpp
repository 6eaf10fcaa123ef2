/*
 * Matches each argument against a spec table by name, ignoring ASCII case, and collects the
 * options found in order. Reading stops at the first faulty argument, which is returned with its
 * fault kind and with the options read before it.
 */
#include "platform/options.h"

namespace platform {

namespace {

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// True only when every character matches ignoring ASCII case and both names end together: "log"
// matches "LOG", but "LO" does not.
bool same_name(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return i == a.size() && b[i] == '\0';
}

const OptionSpec* find_spec(const std::vector<OptionSpec>& specs, const std::string& name) {
  for (const OptionSpec& spec : specs)
    if (same_name(name, spec.name)) return &spec;
  return nullptr;
}

}  // namespace

OptionsResult read_options(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
  OptionsResult result;
  for (const std::string& arg : args) {
    auto fail = [&](OptionFault fault) {
      result.fault = fault;
      result.faulty_argument = arg;
      return result;
    };
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return fail(OptionFault::kNotAnOption);
    const size_t equals = arg.find('=');
    // The name runs from after the '/' or '-' up to the first '=', so "/LOG=x=y" gives the name
    // "LOG" and the value "x=y".
    const std::string name = arg.substr(1, equals == std::string::npos ? std::string::npos : equals - 1);
    if (name.empty()) return fail(OptionFault::kNotAnOption);
    const OptionSpec* spec = find_spec(specs, name);
    if (!spec) return fail(OptionFault::kUnknown);
    FoundOption found{spec->name, std::string()};
    if (spec->takes_value) {
      if (equals == std::string::npos || equals + 1 == arg.size()) return fail(OptionFault::kMissingValue);
      found.value = arg.substr(equals + 1);
    } else if (equals != std::string::npos) {
      return fail(OptionFault::kUnexpectedValue);
    }
    // Repeats are caught by looking up the table's name among the options kept so far, so "/log=a
    // /LOG=b" is refused at the second argument.
    if (find_option(result, spec->name)) return fail(OptionFault::kRepeated);
    result.options.push_back(found);
  }
  return result;
}

const FoundOption* find_option(const OptionsResult& result, const char* name) {
  for (const FoundOption& option : result.options)
    if (same_name(option.name, name)) return &option;
  return nullptr;
}

}  // namespace platform
