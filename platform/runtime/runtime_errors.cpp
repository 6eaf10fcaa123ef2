// Linked into the programs that ship (shipped_program) in place of the C++
// runtime's throw helpers (std::__throw_*) and its operator new.
//
// Nothing in these programs catches: all their code is compiled with
// -fno-exceptions, so an exception the runtime threw from a library call
// (std::string::at out of range, a length beyond max_size, memory exhausted)
// could only reach the terminate handler, which names it on stderr and calls
// abort(). The runtime's own helpers get there through its exception
// machinery: the exception classes with their copy-on-write strings, the
// allocator of exception objects, the unwinder and the thread library both
// lock with — about a third of a shipped program. These definitions end the
// program the same way without it: one line on stderr naming the error and
// what the runtime said about it, the same traced (platform/os_error.h: the
// run's log when one is open), then the process ends at once with exit code
// 3, abort()'s code, but without abort(): msvcrt's abort shows a "Runtime
// Error!" box in a windowed program, which nobody can answer in a run as
// SYSTEM. TerminateProcess, not ExitProcess: another thread may hold a lock
// that a DLL's detach would wait for. The linker
// takes them from the program's own objects before it searches the runtime's
// archive, so the runtime's versions, and what only they need, stay out.
// They are written by hand because the runtime offers no build of itself
// without exceptions.
#include <bits/functexcept.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/os_error.h"

namespace {

// The runtime's message is printed as it is: for the *_fmt helper that is
// the format with its %zu conversions unfilled, which still names the call
// and the condition, without linking a formatter for it.
[[noreturn]] void Fail(const char* error, const char* what) {
  std::fputs("terminate called after an error: ", stderr);
  std::fputs(error, stderr);
  std::fputs(": ", stderr);
  std::fputs(what, stderr);
  std::fputs("\n", stderr);
  std::fflush(stderr);
  // The trace allocates: when that fails too, this is entered again and goes
  // straight to the end.
  static std::atomic<bool> failing{false};
  if (!failing.exchange(true)) platform::trace_failure("C++ 运行库", error, what);
  TerminateProcess(GetCurrentProcess(), 3);
  std::_Exit(3);  // not reached
}

}  // namespace

namespace std {

void __throw_bad_exception() { Fail("std::bad_exception", "std::bad_exception"); }
void __throw_bad_alloc() { Fail("std::bad_alloc", "std::bad_alloc"); }
void __throw_bad_array_new_length() { Fail("std::bad_array_new_length", "std::bad_array_new_length"); }
void __throw_bad_cast() { Fail("std::bad_cast", "std::bad_cast"); }
void __throw_bad_typeid() { Fail("std::bad_typeid", "std::bad_typeid"); }
void __throw_logic_error(const char* what) { Fail("std::logic_error", what); }
void __throw_domain_error(const char* what) { Fail("std::domain_error", what); }
void __throw_invalid_argument(const char* what) { Fail("std::invalid_argument", what); }
void __throw_length_error(const char* what) { Fail("std::length_error", what); }
void __throw_out_of_range(const char* what) { Fail("std::out_of_range", what); }
void __throw_out_of_range_fmt(const char* format, ...) { Fail("std::out_of_range", format); }
void __throw_runtime_error(const char* what) { Fail("std::runtime_error", what); }
void __throw_range_error(const char* what) { Fail("std::range_error", what); }
void __throw_overflow_error(const char* what) { Fail("std::overflow_error", what); }
void __throw_underflow_error(const char* what) { Fail("std::underflow_error", what); }

}  // namespace std

// The runtime's operator new throws std::bad_alloc when malloc fails and no
// new-handler frees memory; these programs install none, so failing is final.
// The non-throwing forms are the runtime's own only in that they catch the
// throwing form's bad_alloc; here they ask malloc directly. operator new[]
// and every operator delete stay the runtime's (new[] calls new; delete is
// free).
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  Fail("std::bad_alloc", "operator new: out of memory");
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }

namespace std {

// The runtime's std::function throws through a helper of its own.
void __throw_bad_function_call() { Fail("std::bad_function_call", "std::bad_function_call"); }

}  // namespace std
