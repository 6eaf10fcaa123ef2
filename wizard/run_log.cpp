#include "wizard/run_log.h"

#include <atomic>

#include "platform/os_error.h"
#include "wizard/version.h"

namespace wizard {

platform::TextLog RunLog;

void StartRunLog(const std::string& log_file, const char* how, const std::string& arguments) {
  if (log_file.empty()) return;
  RunLog.open(log_file);
  RunLog.line(std::string("OrvanePelmora 安装程序 ") + kSetupVersion + " " + how + "开始，命令行：" + arguments);
}

std::string FailureLine(const std::string& what, uint32_t os_error) {
  return "失败：" + what + "（" + (os_error ? platform::os_error_text(os_error) : "文件数据有误，非系统错误") + "）";
}

std::string DriverExitLine(uint32_t code) { return "驱动程序包 msiexec 退出代码 " + std::to_string(code); }

void LogExitCode(int code) {
  // Once: a failure logs its code before its message, and the window may
  // still be closed after that.
  static std::atomic<bool> logged{false};
  if (logged.exchange(true)) return;
  RunLog.line("退出代码 " + std::to_string(code));
}

}  // namespace wizard
