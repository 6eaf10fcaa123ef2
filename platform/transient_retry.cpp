#include "platform/transient_retry.h"

#include <windows.h>

#include <atomic>

#include "platform/integer_text.h"

namespace platform {

bool is_transient_file_error(uint32_t error, bool just_written) {
  switch (error) {
    case kErrorSharingViolation:
    case kErrorLockViolation:
    case kErrorDeletePending:
      return true;
    case kErrorAccessDenied:
      return just_written;
    default:
      return false;
  }
}

uint32_t file_retry_delay_ms(uint32_t error, bool just_written, int retry) {
  if (retry < 1 || retry > kFileRetries || !is_transient_file_error(error, just_written)) return 0;
  // 50 ms doubling to 800, then 1 s steps.
  return retry <= 5 ? 50u << (retry - 1) : 1000u;
}

uint32_t msiexec_retry_delay_ms(uint32_t exit_code, int retry) {
  if (retry < 1) return 0;
  if (exit_code == kMsiAnotherInstallRunning && retry <= kMsiBusyRetries) return kMsiBusyWaitMs;
  if (exit_code == kMsiPackageNotOpened && retry == 1) return kMsiOpenWaitMs;
  return 0;
}

namespace {

void sleep_wait(uint32_t ms) { Sleep(ms); }

std::atomic<RetryWait> g_wait{sleep_wait};

}  // namespace

void set_retry_wait(RetryWait wait) { g_wait = wait ? wait : sleep_wait; }

void wait_before_retry(uint32_t ms) { g_wait.load()(ms); }

void trace_retry(const char* call, const std::string& subject, uint32_t error, int retry, uint32_t delay_ms) {
  const DWORD saved = GetLastError();
  trace_failure(call, subject,
                os_error_text(error) + "；" + decimal_text(delay_ms) + " 毫秒后第 " + decimal_text(retry) + " 次重试");
  SetLastError(saved);
}

}  // namespace platform
