#include "wizard/setup_check.h"

#include <atomic>
#include <cstdint>

#include "install/payload_integrity.h"
#include "platform/process.h"
#include "platform/thread_signal.h"
#include "platform/step_times.h"
#include "platform/ui/toolkit.h"
#include "wizard/exit_codes.h"

namespace wizard {

const char kSetupDamagedText[] = "对不起，安装程序文件已损坏，请重新下载后再运行！";

namespace {

enum State : int { kNotStarted, kRunning, kIntact, kDamaged };

// Written by the check's thread once, when it has its result; read anywhere.
std::atomic<int> g_state{kNotStarted};
// Set before the thread starts, read by it.
std::function<bool()> g_check;
// Set once the window is up, or once anything waits for the result: only
// then does the thread read the payloads, so that it takes no processor
// from the window's start (Wine gives threads no priorities).
platform::Signal* g_go = nullptr;
// Interface thread only.
std::function<void()> g_passed;
intptr_t g_thread = 0;
bool g_taken = false;
void (*g_wait_observer)() = nullptr;

// The check's thread: computes, then tells the window. It calls no control
// operation and shows nothing, so the interface thread may wait for it.
void run_check() {
  g_go->wait();
  platform::mark_step("check_begin");
  const bool intact = g_check ? g_check() : install::embedded_payloads_intact();
  platform::mark_step("check_end");
  g_state = intact ? kIntact : kDamaged;
  platform::ui::post_notice(kSetupCheckNotice);
}

}  // namespace

bool CheckSetupIntact() { return install::embedded_payloads_intact(); }

void StartSetupCheck(std::function<void()> passed, std::function<bool()> check) {
  if (!g_go) g_go = new platform::Signal();  // kept to the end: the thread may still wait on it
  g_go->reset();
  if (g_thread) platform::close_thread_handle(g_thread);
  g_thread = 0;
  g_passed = std::move(passed);
  g_check = std::move(check);
  g_taken = false;
  g_state = kRunning;
  if (!platform::start_thread(run_check, &g_thread)) {
    g_go->set();
    run_check();
    return;
  }
  // The window comes first while both have work (a wait for the result
  // leaves the processor to the check).
  platform::lower_thread_priority(g_thread);
}

void SetupCheckMayGo() {
  if (g_go) g_go->set();
}

void TakeSetupCheckResult() {
  const int state = g_state;
  if ((state != kIntact && state != kDamaged) || g_taken) return;
  g_taken = true;
  // The thread has its result; it may still be posting its notice.
  if (g_thread) platform::close_thread_handle(g_thread);
  g_thread = 0;
  if (state == kIntact) {
    if (g_passed) g_passed();
    return;
  }
  platform::ui::message_box(kSetupDamagedText, platform::ui::kMbIconHand, "安装错误提示！");
  platform::ui::end_program(kExitSetupDamaged);
}

void AwaitSetupCheck() {
  if (g_state == kNotStarted) {
    if (!g_go) g_go = new platform::Signal();
    g_go->set();
    g_state = kRunning;
    platform::ui::with_busy_pointer(run_check);
  }
  SetupCheckMayGo();
  if (g_state == kRunning) {
    platform::ui::with_busy_pointer([] {
      if (g_wait_observer) g_wait_observer();
      platform::wait_for_thread(g_thread);
    });
  }
  TakeSetupCheckResult();
  // Reached with anything but an intact file only when the result is not to
  // be had (the wait failed) or its message is already up further out: nothing
  // may be created either way.
  if (g_state != kIntact) platform::ui::end_program(kExitSetupDamaged);
}

void SetSetupCheckWaitObserver(void (*observer)()) { g_wait_observer = observer; }

}  // namespace wizard
