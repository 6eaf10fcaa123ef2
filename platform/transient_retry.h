#pragma once
// One rule for the failures that pass by themselves. An antivirus scanner (on
// a shop's PC often one that opens every new .exe and .dll at once), an
// indexer or a backup agent holds a file the setup has just written for a
// moment: a delete, a rename or a replace of it then fails with a sharing or
// lock violation, or access denied; a file already deleted by someone else
// is "delete pending" until they close it; msiexec answers 1618 while another
// installation runs and 1619 when it could not open the package yet. Those
// are retried after a short wait; everything else fails at once, as before.
//
// The decisions are pure (which error, which retry, how long); the waiting
// goes through wait_before_retry, which a test replaces so that nothing in
// it depends on time. Each retry is traced (os_error.h), so it is in the
// run's log.
#include <cstdint>
#include <string>

#include "platform/os_error.h"

namespace platform {

constexpr uint32_t kErrorAccessDenied = 5;       // ERROR_ACCESS_DENIED
constexpr uint32_t kErrorSharingViolation = 32;  // ERROR_SHARING_VIOLATION
constexpr uint32_t kErrorLockViolation = 33;     // ERROR_LOCK_VIOLATION
constexpr uint32_t kErrorDeletePending = 303;    // ERROR_DELETE_PENDING
constexpr uint32_t kMsiAnotherInstallRunning = 1618;  // ERROR_INSTALL_ALREADY_RUNNING
constexpr uint32_t kMsiPackageNotOpened = 1619;       // ERROR_INSTALL_PACKAGE_OPEN_FAILED

// A file operation is retried at most this often: waits of 50, 100, 200,
// 400, 800 ms, then 1 s each, about 5.5 s in all.
constexpr int kFileRetries = 8;
// msiexec's 1618 is waited for every 30 s, up to 20 times (10 minutes: an
// update installing meanwhile); 1619 is tried once more after 2 s.
constexpr int kMsiBusyRetries = 20;
constexpr uint32_t kMsiBusyWaitMs = 30000;
constexpr uint32_t kMsiOpenWaitMs = 2000;

// True for an error that may pass by itself: a sharing violation, a lock
// violation, delete pending; access denied only when just_written (the file
// is one this run wrote: only a scanner holding it can deny the run its own
// file; on anything else access denied is an answer).
bool is_transient_file_error(uint32_t error, bool just_written);

// The wait before retry number `retry` (1 for the first) of a file operation
// that failed with error: 0 when it is not retried (not transient, retry < 1
// or past kFileRetries). Pure.
uint32_t file_retry_delay_ms(uint32_t error, bool just_written, int retry);

// The wait before running msiexec again, for retry number `retry` (1 for
// the first) after it ended with exit_code: kMsiBusyWaitMs for 1618 up to
// kMsiBusyRetries, kMsiOpenWaitMs for 1619 once, else 0 (not retried). Pure.
uint32_t msiexec_retry_delay_ms(uint32_t exit_code, int retry);

// How a retry waits: Sleep unless a test set its own (nullptr restores
// Sleep). Set it while no other thread may be retrying.
using RetryWait = void (*)(uint32_t ms);
void set_retry_wait(RetryWait wait);

// Waits ms through the current RetryWait. Any thread.
void wait_before_retry(uint32_t ms);

// Traces one retry: "<call> 失败：<subject>（系统错误 <code>：<message>；<ms> 毫秒后第 <n> 次重试）".
void trace_retry(const char* call, const std::string& subject, uint32_t error, int retry, uint32_t delay_ms);

// Runs op (returns true on success, leaves the OS error as the thread's last
// error on failure) until it succeeds or file_retry_delay_ms gives 0; each
// retry traced with call and subject, waited through wait_before_retry.
// Returns op's last result; on failure the last error is op's.
template <typename Op>
bool retry_transient(const char* call, const std::string& subject, bool just_written, Op op) {
  for (int retry = 1;; ++retry) {
    if (op()) return true;
    const uint32_t error = last_os_error();
    const uint32_t delay = file_retry_delay_ms(error, just_written, retry);
    if (delay == 0) {
      set_last_os_error(error);
      return false;
    }
    trace_retry(call, subject, error, retry, delay);
    wait_before_retry(delay);
  }
}

}  // namespace platform
