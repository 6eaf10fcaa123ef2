#pragma once
// Locks and one-time initialisation for data platform/ shares between threads,
// straight on the system's primitives. Both are constant-initialised: usable
// from any thread at any time, with no start-up order, no destructor and no
// C++ threading runtime behind them. For files under platform/ only (it
// includes windows.h).
#include <windows.h>

#include <atomic>

namespace platform {

// An SRW lock taken exclusively; a BasicLockable, so std::lock_guard holds it.
class ExclusiveLock {
 public:
  constexpr ExclusiveLock() = default;
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

  void lock() { AcquireSRWLockExclusive(&lock_); }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};

// Runs a function once for the whole process.
class Once {
 public:
  constexpr Once() = default;
  Once(const Once&) = delete;
  Once& operator=(const Once&) = delete;

  // Calls fn the first time any thread gets here; a thread that comes while
  // it runs waits until it has returned. Later calls return at once, without
  // a call into the system (some callers ask on every character).
  void call(void (*fn)()) {
    if (done_.load(std::memory_order_acquire)) return;
    InitOnceExecuteOnce(&once_, run, reinterpret_cast<PVOID>(fn), nullptr);
    done_.store(true, std::memory_order_release);
  }

 private:
  static BOOL CALLBACK run(PINIT_ONCE, PVOID fn, PVOID*) {
    reinterpret_cast<void (*)()>(fn)();
    return TRUE;
  }
  INIT_ONCE once_ = INIT_ONCE_STATIC_INIT;
  std::atomic<bool> done_{false};
};

}  // namespace platform
