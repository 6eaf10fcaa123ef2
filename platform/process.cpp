/*
 * Wraps CreateProcessW and CreateThread for the setup. run_program starts a program in the setup's
 * own current folder and may wait for it without limit. run_child always starts hidden in a given
 * folder, retries transient start failures through retry_transient and waits at most the shared
 * child_time_limit_ms(), ending a child that outlasts it. Thread handles travel as intptr_t and
 * stay open until close_thread_handle, so wait_for_thread and lower_thread_priority must come
 * before that call. program_command_line and system_folder convert the OS's UTF-16 answers to GBK.
 */
#include "platform/process.h"

#include <windows.h>

#include <atomic>
#include <new>
#include <vector>

#include "platform/integer_text.h"
#include "platform/os_error.h"
#include "platform/transient_retry.h"
#include "platform/wide_text.h"

namespace platform {

bool run_program(const std::string& command_line, bool wait, int show_mode, uint32_t* exit_code,
                 uint32_t* os_error) {
  // An empty line is refused before CreateProcessW, and *os_error is left untouched in that case.
  if (command_line.empty()) return false;
  // CreateProcessW may write into the command line buffer.
  std::wstring line = wide_name(command_line);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  // Only kShowHidden sets a show flag; kShowNormal or any other value leaves dwFlags 0, so the
  // program picks its own window state.
  if (show_mode == kShowHidden) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
  }
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    const DWORD error = GetLastError();
    trace_os_failure("CreateProcessW", command_line, error);
    if (os_error) *os_error = error;
    return false;
  }
  if (wait) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    // When GetExitCodeProcess fails, *exit_code keeps whatever the caller put there.
    if (exit_code && GetExitCodeProcess(pi.hProcess, &code)) *exit_code = code;
  }
  // Both handles are closed after every successful start, waited for or not; the process runs on
  // without them.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

namespace {

// Atomic, so a limit set on one thread is read whole by run_child on another.
std::atomic<uint32_t> g_child_time_limit_ms{kDefaultChildTimeLimitMs};

}  // namespace

void set_child_time_limit_ms(uint32_t limit_ms) {
  // Zero would end every child at once, so it maps back to the default: set_child_time_limit_ms(0)
  // gives 900,000 ms.
  g_child_time_limit_ms = limit_ms ? limit_ms : kDefaultChildTimeLimitMs;
}

uint32_t child_time_limit_ms() { return g_child_time_limit_ms; }

ChildRun run_child(const std::string& command_line, const std::string& current_folder) {
  ChildRun run;
  // Refused before any attempt: started stays false and nothing is launched.
  if (command_line.empty() || current_folder.empty()) {
    run.os_error = ERROR_INVALID_PARAMETER;
    trace_failure("CreateProcessW", command_line, "没有指定当前文件夹");
    return run;
  }
  const std::wstring folder = wide_name(current_folder);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi = {};
  // A scanner holding the program (or a DLL it loads at start) for a moment
  // fails the start with a sharing violation: retried by the common rule.
  run.started = retry_transient("CreateProcessW", command_line, false, [&] {
    // CreateProcessW may write into the command line buffer: a fresh copy
    // for every attempt.
    std::wstring line = wide_name(command_line);
    // Every attempt writes into the same pi; only a successful attempt's handles are used below.
    return CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi) != FALSE;
  });
  if (!run.started) {
    run.os_error = GetLastError();
    trace_os_failure("CreateProcessW", command_line, run.os_error);
    return run;
  }
  // The wait needs only the process handle, so the thread handle goes at once.
  CloseHandle(pi.hThread);
  const uint32_t limit = child_time_limit_ms();
  // WAIT_OBJECT_0 means the child ended; WAIT_TIMEOUT or WAIT_FAILED takes the ending branch.
  const DWORD waited = WaitForSingleObject(pi.hProcess, limit);
  if (waited != WAIT_OBJECT_0) {
    // A box nobody answers, or a wait that never ends: the child is ended
    // and counted as failed, so the run goes on to its end.
    const DWORD error = waited == WAIT_TIMEOUT ? static_cast<DWORD>(ERROR_TIMEOUT) : GetLastError();
    TerminateProcess(pi.hProcess, ERROR_TIMEOUT);
    // Gives the termination up to 5 seconds to take effect before the handle is closed; the result
    // is not checked.
    WaitForSingleObject(pi.hProcess, 5000);
    run.timed_out = true;
    run.exit_code = ERROR_TIMEOUT;
    // The limit is shown in whole seconds: 900,000 ms as 900, a 1,500 ms test limit as 1.
    trace_failure("WaitForSingleObject", command_line,
                  os_error_text(error) + "；" + decimal_text(limit / 1000) + " 秒后仍在运行，已被结束");
  } else {
    DWORD code = 0;
    // When the exit code cannot be read, exit_code stays 0.
    if (GetExitCodeProcess(pi.hProcess, &code)) run.exit_code = code;
  }
  CloseHandle(pi.hProcess);
  return run;
}

static DWORD WINAPI thread_entry(LPVOID param) {
  // The routine pointer travels in the thread parameter itself, so no allocation is needed.
  reinterpret_cast<ThreadRoutine>(param)();
  return 0;
}

bool start_thread(ThreadRoutine routine, intptr_t* handle) {
  // Zeroed first, so after a refusal or failure the caller's handle never holds a stale value.
  if (handle) *handle = 0;
  if (!routine || !handle) return false;
  HANDLE h = CreateThread(nullptr, 0, thread_entry, reinterpret_cast<LPVOID>(routine), 0, nullptr);
  if (!h) {
    trace_os_failure("CreateThread", "", GetLastError());
    return false;
  }
  *handle = reinterpret_cast<intptr_t>(h);
  return true;
}

namespace {

struct RoutineWithParam {
  void (*routine)(void*);
  void* param;
};

DWORD WINAPI thread_entry_with_param(LPVOID start) {
  // Copied out and freed before the routine runs, so the block is released even if the routine
  // never returns.
  const RoutineWithParam call = *static_cast<RoutineWithParam*>(start);
  delete static_cast<RoutineWithParam*>(start);
  call.routine(call.param);
  return 0;
}

}  // namespace

bool start_thread(void (*routine)(void*), void* param, intptr_t* handle) {
  if (handle) *handle = 0;
  if (!routine || !handle) return false;
  // A heap block because the new thread may read it after this function returns;
  // thread_entry_with_param owns it once CreateThread succeeds.
  auto* start = new (std::nothrow) RoutineWithParam{routine, param};
  if (!start) return false;
  HANDLE h = CreateThread(nullptr, 0, thread_entry_with_param, start, 0, nullptr);
  if (!h) {
    trace_os_failure("CreateThread", "", GetLastError());
    // No thread will free the block now, so it is freed here.
    delete start;
    return false;
  }
  *handle = reinterpret_cast<intptr_t>(h);
  return true;
}

bool wait_for_thread(intptr_t handle) {
  if (!handle) return false;
  if (WaitForSingleObject(reinterpret_cast<HANDLE>(handle), INFINITE) == WAIT_OBJECT_0) return true;
  trace_os_failure("WaitForSingleObject", "", GetLastError());
  return false;
}

bool close_thread_handle(intptr_t handle) {
  if (!handle) return false;
  return CloseHandle(reinterpret_cast<HANDLE>(handle)) != FALSE;
}

bool lower_thread_priority(intptr_t handle) {
  if (!handle) return false;
  if (SetThreadPriority(reinterpret_cast<HANDLE>(handle), THREAD_PRIORITY_BELOW_NORMAL)) return true;
  trace_os_failure("SetThreadPriority", "", GetLastError());
  return false;
}

std::string program_command_line() {
  const wchar_t* line = GetCommandLineW();
  if (!line) return std::string();
  // A character with no GBK form becomes '?', which no option accepts and no
  // file name may hold.
  return gbk_text(line);
}

std::string system_folder() {
  wchar_t buf[MAX_PATH + 1];
  UINT n = GetSystemDirectoryW(buf, MAX_PATH + 1);
  if (n == 0) trace_os_failure("GetSystemDirectoryW", "", GetLastError());
  std::string out;
  // n counts characters without the zero; n at or above the buffer size means the folder did not
  // fit, so no partial path is returned.
  if (n == 0 || n >= MAX_PATH + 1 || !wide_to_gbk(buf, n, &out)) return std::string();
  // C:\Windows\system32 becomes C:\Windows\system32\; a backslash already there is not doubled.
  if (out.back() != '\\') out.push_back('\\');
  return out;
}

}  // namespace platform
