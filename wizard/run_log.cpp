#include "wizard/run_log.h"

#include <atomic>

#include "platform/os_error.h"
#include "wizard/version.h"

namespace wizard {

platform::TextLog g_run_log;

void hold_os_failures() { platform::hold_os_failures(); }

bool start_run_log(const std::string& log_file, const char* how, const std::string& arguments) {
  if (log_file.empty()) return true;
  const bool opened = g_run_log.open(log_file);
  g_run_log.line(std::string("OrvanePelmora 安装程序 ") + kSetupVersion + " " + how + "开始，命令行：" + arguments);
  // Every failed OS call the platform traces lands here too, with its call,
  // path and error, before the line that says what it stopped.
  for (const std::string& line : platform::take_held_os_failures([](const std::string& line) { g_run_log.line(line); }))
    g_run_log.line(line);
  return opened;
}

std::string failure_line(const std::string& what, uint32_t os_error) {
  return "失败：" + what + "（" + (os_error ? platform::os_error_text(os_error) : "文件数据有误，非系统错误") + "）";
}

std::string driver_exit_line(uint32_t code) { return "驱动程序包 msiexec 退出代码 " + std::to_string(code); }

void log_exit_code(int code) {
  // Once: a failure logs its code before its message, and the window may
  // still be closed after that.
  static std::atomic<bool> logged{false};
  if (logged.exchange(true)) return;
  g_run_log.line("退出代码 " + std::to_string(code));
}

}  // namespace wizard
