// Linked into the programs that ship (shipped_program), with the linker told to
// send every call of __cxa_demangle here (-Wl,--wrap=__cxa_demangle).
//
// The only caller in these programs is the C++ runtime's default terminate
// handler, which demangles the type of an uncaught exception before printing
// it to stderr and aborting. A windowed program has no stderr, yet the
// demangler is a tenth of the program. Without it the handler prints the
// type's raw (mangled) name and aborts as before.
#include <cstddef>

// Contract of __cxa_demangle: status -2 means "not a valid mangled name", and
// the caller then uses the name as it is.
extern "C" char* __wrap___cxa_demangle(const char* /*mangled*/, char* /*buffer*/, std::size_t* /*length*/,
                                       int* status) {
  if (status) *status = -2;
  return nullptr;
}
