#pragma once
// A signal between threads: one thread sets it, others wait until it is set
// (a manual-reset event of the system).

namespace platform {

class Signal {
 public:
  // Not set. Should the system make no event (out of resources), wait()
  // returns at once: a waiter is never left waiting for good.
  Signal();
  ~Signal();
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // Any thread: sets it; every wait() returns from now on, until reset().
  void set();
  // Any thread: not set again (for a caller that starts over).
  void reset();
  // Any thread: returns once it is set (at once when it already is).
  void wait() const;

 private:
  void* handle_ = nullptr;
};

}  // namespace platform
