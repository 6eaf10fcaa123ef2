/*
 * Lists the running programs whose file lies in either folder, and builds the texts that report
 * them. The folders are resolved to their real long form once. Each program is tested by its text
 * against the given folders, then against the resolved ones, and only after that is its own path
 * resolved. The result is sorted with duplicates removed.
 */
#include "install/programs_in_use.h"

#include <algorithm>

#include "install/path_rules.h"
#include "platform/long_path.h"
#include "platform/lead_bytes.h"
#include "platform/running_programs.h"
#include "platform/text.h"

namespace install {

std::vector<std::string> programs_in_folders(const std::string& program_folder, const std::string& database_folder) {
  std::vector<std::string> found;
  // The folders once in their real long form; a program's path by text
  // first, then (only when that does not place it) by its own real form.
  const std::string real_program = program_folder.empty() ? "" : platform::real_long_path(program_folder);
  const std::string real_database = database_folder.empty() ? "" : platform::real_long_path(database_folder);
  // An empty folder never matches, so an empty database folder checks the program folder alone.
  auto inside_either = [&](const std::string& path, const std::string& program, const std::string& database) {
    return (!program.empty() && is_inside(path, program)) || (!database.empty() && is_inside(path, database));
  };
  for (const platform::RunningProgram& p : platform::running_programs()) {
    // Short-circuiting means a program's own path is resolved only when both text tests fail.
    if (inside_either(p.path, program_folder, database_folder) ||
        inside_either(p.path, real_program, real_database) ||
        inside_either(platform::real_long_path(p.path), real_program, real_database))
      found.push_back(p.path);
  }
  // Sorting is bytewise, and unique then collapses several processes of one program file into one
  // line.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::string programs_running_text(const std::vector<std::string>& programs) {
  std::string text = "以下程序正在从安装目录中运行，请先关闭它们：\r\n\r\n";
  const platform::LeadBytes& rule = platform::gbk_lead_bytes();
  for (const std::string& path : programs) {
    // The split uses GBK lead bytes so that a 0x5C trail byte inside a double-byte character is
    // not taken for a separator; a path without a backslash is shown whole.
    const size_t slash = platform::last_backslash_position(path, rule);
    text += (slash == std::string::npos ? path : path.substr(slash + 1)) + "\r\n";
  }
  text += "\r\n关闭后请按“重试”；按“取消”则不做任何更改。";
  return text;
}

std::string program_running_line(const std::string& program) { return "正在运行的程序：" + program; }

}  // namespace install
