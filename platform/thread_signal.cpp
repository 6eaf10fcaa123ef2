#include "platform/thread_signal.h"

#include <windows.h>

#include "platform/os_error.h"

namespace platform {

Signal::Signal() {
  handle_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!handle_) trace_os_failure("CreateEventA", "", GetLastError());
}

Signal::~Signal() {
  if (handle_) CloseHandle(handle_);
}

void Signal::set() {
  if (handle_) SetEvent(handle_);
}

void Signal::reset() {
  if (handle_) ResetEvent(handle_);
}

void Signal::wait() const {
  if (handle_ && WaitForSingleObject(handle_, INFINITE) != WAIT_OBJECT_0)
    trace_os_failure("WaitForSingleObject", "", GetLastError());
}

}  // namespace platform
