#pragma once
// The uninstaller's command line: /S (silent), /LOG=<file> (a UTF-8 text
// log), and the handles a first process passes to its temporary copy.
#include <cstdint>
#include <string>
#include <vector>

namespace uninstaller {

struct Options {
  bool silent = false;
  std::string log_file;
  // Set only in the temporary copy: the handles of platform/handoff.h.
  bool handed_off = false;
  uintptr_t answer_handle = 0;
  uintptr_t waiter_handle = 0;
};

// Reads the arguments after the program's name. False for an unknown or
// malformed option (a handoff value that is not two numbers too).
bool parse_options(const std::vector<std::string>& args, Options* options);

// The arguments the temporary copy gets: the same /S and /LOG= and the two
// handles, each quoted where it may hold blanks.
std::string handoff_arguments(const Options& options, uintptr_t answer_handle, uintptr_t waiter_handle);

}  // namespace uninstaller
