#include "wizard/setup_check.h"

#include <atomic>
#include <cstdint>

#include "install/payload_integrity.h"
#include "platform/process.h"
#include "platform/ui/toolkit.h"

namespace wizard {

const char kSetupDamagedText[] = "对不起，安装程序文件已损坏，请重新下载后再运行！";

namespace {

std::atomic<bool> g_intact{false};
intptr_t g_check_thread = 0;

void run_check() { g_intact = install::embedded_payloads_intact(); }

}  // namespace

void StartSetupCheck() {
  if (!platform::start_thread(run_check, &g_check_thread)) run_check();
}

bool SetupCheckFinished(bool show_message) {
  if (g_check_thread) {
    // The checking thread only reads the program's file: it never waits for this one.
    if (!platform::wait_for_thread(g_check_thread)) g_intact = false;
    platform::close_thread_handle(g_check_thread);
    g_check_thread = 0;
  }
  if (g_intact) return true;
  if (show_message) platform::ui::message_box(kSetupDamagedText, platform::ui::kMbIconHand, "安装错误提示！");
  return false;
}

}  // namespace wizard
