// Linked as the shipped programs are (shipped_program, code without exception
// support, the runtime's throw helpers and operator new replaced): an error
// the C++ runtime would have thrown through such code must still end the
// program (exit code 3, without abort()'s box) after naming the error on
// stderr and tracing it to the log's sink (printed with "traced: "). The first argument
// picks the error: "at" (std::string::at out of range, through the runtime's
// formatting helper) or "new" (operator new out of memory).
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/os_error.h"

namespace {

// Where the setup's run log would be: the fatal path traces its error there.
void to_stdout(const std::string& line) {
  std::fputs("traced: ", stdout);
  std::fputs(line.c_str(), stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  platform::set_os_failure_sink(to_stdout);
  if (argc > 1 && std::strcmp(argv[1], "new") == 0) {
    // More than a 32-bit process's 2 GB of address space; the size is known
    // only at run time, so the call is not folded away.
    volatile char* p = static_cast<char*>(::operator new(0x7FFFFFF0u + static_cast<unsigned>(argc)));
    p[0] = 1;
    return p[0];
  }
  std::string empty;
  return empty.at(static_cast<size_t>(argc) + 4);
}
