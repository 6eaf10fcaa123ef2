#pragma once
// Process and thread services over CreateProcessW / CreateThread.
#include <cstdint>
#include <string>

namespace platform {

// Show modes the setup uses for run_program.
constexpr int kShowHidden = 1;  // SW_HIDE
constexpr int kShowNormal = 0;  // the started program's own default

// Starts command_line with CreateProcessW: the line is passed unchanged, no
// handles are inherited, the setup's current directory is used. show_mode
// kShowHidden hides the program's window. With wait = true the call blocks
// until the process ends (no window messages are handled meanwhile). True when
// the process was started. With wait = true and exit_code given, *exit_code
// gets the process's exit code; when the process cannot be started,
// *os_error (when given) gets the OS error.
bool run_program(const std::string& command_line, bool wait, int show_mode, uint32_t* exit_code = nullptr,
                 uint32_t* os_error = nullptr);

// How long run_child waits for a child before ending it: generous, for a
// component that registers slowly or an MSI that installs a driver, 15
// minutes unless set_child_time_limit_ms changed it.
constexpr uint32_t kDefaultChildTimeLimitMs = 15u * 60u * 1000u;

// The limit run_child uses from now on (tests set a small one); 0 is taken
// as kDefaultChildTimeLimitMs. Set it while no child is being started.
void set_child_time_limit_ms(uint32_t limit_ms);
uint32_t child_time_limit_ms();

// What became of one child run by run_child.
struct ChildRun {
  bool started = false;    // CreateProcessW succeeded
  bool timed_out = false;  // still running at the limit: ended by TerminateProcess
  uint32_t exit_code = 0;  // its exit code, when started and not timed out
  uint32_t os_error = 0;   // when not started: the OS error of the last attempt
};

// Starts command_line (passed unchanged, no handles inherited, its window
// hidden) with current_folder as its current folder, never the setup's own
// (a download folder where DLLs may be planted: a child searches its current
// folder for the DLLs it loads). current_folder must be a full path (the
// system folder for regsvr32 and msiexec); empty refuses the start
// (os_error ERROR_INVALID_PARAMETER). A start that fails with a transient
// error (transient_retry.h) is retried by its rule, each retry traced. Waits
// for the child up to child_time_limit_ms(); a child still running then is
// ended with TerminateProcess (exit code 1460, ERROR_TIMEOUT), the end traced,
// and timed_out set. Blocks the calling thread (no window messages handled).
ChildRun run_child(const std::string& command_line, const std::string& current_folder);

// A thread routine: takes nothing, returns nothing.
using ThreadRoutine = void (*)();

// Starts routine at once on a new thread (default stack, no parameter) and
// stores its handle, which stays open, in *handle. True when created; *handle
// is 0 otherwise.
bool start_thread(ThreadRoutine routine, intptr_t* handle);

// The same for a routine that takes one parameter, passed to it as given.
bool start_thread(void (*routine)(void*), void* param, intptr_t* handle);

// Waits until the thread of a handle from start_thread has ended (its
// handle stays open). False when the handle is not open or the wait failed
// (traced). Never wait so for a thread that may wait for the caller.
bool wait_for_thread(intptr_t handle);

// Closes a thread handle from start_thread; the thread runs on. False when
// the handle was not open.
bool close_thread_handle(intptr_t handle);

// Lowers the thread's scheduling priority to one step below normal, so that
// the interface thread gets the processor first while both have work. True
// when set.
bool lower_thread_priority(intptr_t handle);

// The running program's whole command line as Windows passes it
// (GetCommandLineW in GBK, the program's name first; a character GBK cannot
// hold becomes '?').
std::string program_command_line();

// The Windows system folder (GetSystemDirectoryA), ending with one backslash,
// for running system programs by full path; empty on failure.
std::string system_folder();

}  // namespace platform
