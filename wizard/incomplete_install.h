#pragma once
// The words for an installation whose files are all there but which is not
// whole (a component not registered, a shortcut or the entry in Windows' list
// of installed programs not made): the wizard's message on page 6 and the
// line before the exit code in the /LOG= file.
#include <string>
#include <vector>

namespace wizard {

// "<a>、<b>…": the parts named in order.
std::string missing_parts_list(const std::vector<std::string>& missing);

// The message page 6 shows when missing is not empty: what is missing and
// that running the setup again repairs it.
std::string incomplete_install_message(const std::vector<std::string>& missing);

// "文件已全部安装，但以下部分未完成（见上面的失败记录）：<list>", as the
// unattended run writes it.
std::string incomplete_install_line(const std::vector<std::string>& missing);

}  // namespace wizard
