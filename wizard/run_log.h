#pragma once
// The /LOG= file of a run, wizard or unattended: one TextLog for the process
// and the wording of its own lines (the lists' lines go in as shown).
#include <cstdint>
#include <string>

#include "platform/text_log.h"

namespace wizard {

// Open only when /LOG= was given and the file could be made; lines written
// while it is closed go nowhere.
extern platform::TextLog g_run_log;

// Opens g_run_log on /LOG='s file, when given, and writes the first line:
// version, how the setup runs ("无人值守安装" or "安装向导") and the command
// line after the program's name as given.
// Lines traced by the platform before (hold_os_failures) follow that line.
// False when a file was given and could not be opened or was refused (the
// command line's check passed, so the file or a folder on its way changed
// since): the unattended run then ends with kExitBadCommandLine before
// anything is installed.
bool start_run_log(const std::string& log_file, const char* how, const std::string& arguments);

// Keeps the lines of OS calls that fail from now on, on any thread
// (platform/os_error.h), until start_run_log writes them into the log: the
// start-up check runs before the log may be made, and a damaged file's cause
// belongs in it. Call on the start-up thread, before another thread runs.
void hold_os_failures();

// "失败：<what>（<the OS error's text>）", or "（文件数据有误，非系统错误）" for 0.
std::string failure_line(const std::string& what, uint32_t os_error);

// "驱动程序包 msiexec 退出代码 <n>".
std::string driver_exit_line(uint32_t code);

// "退出代码 <code>": the log's last line, written by the first call only.
void log_exit_code(int code);

}  // namespace wizard
