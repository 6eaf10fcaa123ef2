#include "wizard/incomplete_install.h"

namespace wizard {

std::string missing_parts_list(const std::vector<std::string>& missing) {
  std::string list;
  for (const std::string& what : missing) list += (list.empty() ? "" : "、") + what;
  return list;
}

std::string incomplete_install_message(const std::vector<std::string>& missing) {
  return "文件已全部安装，但以下部分未能完成：" + missing_parts_list(missing) +
         "。\r\n\r\n安装并不完整，请排除原因后重新运行安装程序修复。";
}

std::string incomplete_install_line(const std::vector<std::string>& missing) {
  return "文件已全部安装，但以下部分未完成（见上面的失败记录）：" + missing_parts_list(missing);
}

}  // namespace wizard
