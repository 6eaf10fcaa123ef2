#include "wizard/setup_options.h"

#include "install/path_rules.h"
#include "platform/lead_bytes.h"
#include "platform/command_line.h"
#include "platform/options.h"
#include "platform/text.h"

namespace wizard {

const char kHelpText[] =
    "OrvanePelmora 安装程序的命令行选项（不区分大小写，可用 / 或 -）：\r\n"
    "\r\n"
    "/S\t无人值守安装：不显示窗口和消息框\r\n"
    "/D=<文件夹>\t程序安装文件夹（默认 C:\\Program Files\\PelmoraSystem\\）\r\n"
    "/DATA=<文件夹>\t数据库文件夹（默认 程序文件夹\\mysql\\）\r\n"
    "/SHORTCUTS=<列表>\tdesktop、programs、startmenu 用逗号分隔，或 none（默认全部）\r\n"
    "/ALLUSERS\t快捷方式建在所有用户的桌面和开始菜单中\r\n"
    "/LOG=<文件>\t写入文本日志（UTF-8）\r\n"
    "/ALLOWDOWNGRADE\t允许用旧版本覆盖已安装的较新版本\r\n"
    "/? 或 /HELP\t显示本说明\r\n"
    "不带 /S 时，/D=、/DATA= 和 /SHORTCUTS= 预先填好向导的页面。\r\n"
    "\r\n"
    "退出代码：\r\n"
    "0\t安装完成\r\n"
    "1\t安装中止（复制或解压文件失败）\r\n"
    "2\t命令行有误，未做任何改动\r\n"
    "3\t无法创建程序或数据库文件夹\r\n"
    "4\t安装程序文件已损坏，未做任何改动\r\n"
    "5\t另一个安装程序或卸载程序正在运行，未做任何改动\r\n"
    "6\t驱动程序包安装失败\r\n"
    "7\t有程序正在从安装目录中运行，未做任何改动\r\n"
    "8\t已安装，但有组件未注册、快捷方式或已安装程序列表中的记录未能创建（见日志）\r\n"
    "9\t本机已安装在其他文件夹，或已安装较新的版本，未做任何改动\r\n"
    "3010\t已安装，驱动程序需要重新启动计算机才能完成安装";

namespace {

const std::vector<platform::OptionSpec> kOptions = {
    {"S", false},        {"D", true},    {"DATA", true}, {"SHORTCUTS", true},
    {"ALLUSERS", false}, {"LOG", true},  {"?", false},   {"HELP", false},
    {"ALLOWDOWNGRADE", false},
};

// No double quote, wildcard, pipe, angle bracket or control character, and a
// colon only as a drive's. These bytes are below 0x40, so never a GBK trail.
bool path_characters_allowed(const std::string& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 || c == '"' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|') return false;
    if (c == ':' && i != 1) return false;
  }
  return true;
}

// True when the last character of text is a backslash of its own (not the
// trail byte of a double-byte character).
bool ends_with_backslash(const std::string& text) {
  return !text.empty() && platform::last_backslash_position(text, platform::gbk_lead_bytes()) == text.size() - 1;
}

// The folder in the uninstaller's canonical form (install/path_rules.h: a
// local X:\ path, no "." or ".." part, no trailing dot or blank, no device)
// with exactly one trailing backslash; empty when refused. The rules are the
// uninstaller's own, so the setup never makes an installation it refuses.
std::string folder_value(const std::string& value) {
  if (!path_characters_allowed(value)) return std::string();
  const std::string canonical = install::canonical_path(value);
  if (canonical.empty()) return std::string();
  return ends_with_backslash(canonical) ? canonical : canonical + "\\";
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool read_shortcut_list(const std::string& list, install::ShortcutChoices* choices) {
  std::string lower;
  for (size_t i = 0; i < list.size(); ++i) {
    if (static_cast<unsigned char>(list[i]) >= 0x80) return false;  // the names are ASCII
    lower.push_back(ascii_lower(list[i]));
  }
  *choices = install::ShortcutChoices{};
  if (lower == "none") return true;
  size_t start = 0;
  for (;;) {
    const size_t comma = lower.find(',', start);
    const std::string item = lower.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    bool* slot = item == "desktop"    ? &choices->desktop
                 : item == "programs"  ? &choices->programs_menu
                 : item == "startmenu" ? &choices->start_menu
                                       : nullptr;
    if (!slot || *slot) return false;  // unknown, empty or repeated
    *slot = true;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

const char* fault_words(platform::OptionFault fault) {
  switch (fault) {
    case platform::OptionFault::kNotAnOption: return "不是选项";
    case platform::OptionFault::kUnknown: return "未知选项";
    case platform::OptionFault::kMissingValue: return "选项缺少值";
    case platform::OptionFault::kUnexpectedValue: return "选项不带值";
    case platform::OptionFault::kRepeated: return "选项重复";
    case platform::OptionFault::kNone: break;
  }
  return "";
}

}  // namespace

bool parse_setup_options(const std::vector<std::string>& args, SetupOptions* out, std::string* problem) {
  *out = SetupOptions{};
  const platform::OptionsResult read = platform::read_options(args, kOptions);
  if (read.fault != platform::OptionFault::kNone) {
    *problem = std::string(fault_words(read.fault)) + "：" + read.faulty_argument;
    return false;
  }
  for (const platform::FoundOption& option : read.options) {
    const std::string& name = option.name;
    const std::string& value = option.value;
    if (name == "S") {
      out->silent = true;
    } else if (name == "?" || name == "HELP") {
      out->help = true;
    } else if (name == "ALLUSERS") {
      out->all_users = true;
    } else if (name == "ALLOWDOWNGRADE") {
      out->allow_downgrade = true;
    } else if (name == "D" || name == "DATA") {
      std::string& folder = name == "D" ? out->program_folder : out->database_folder;
      folder = folder_value(value);
      if (folder.empty()) {
        *problem = "文件夹须为本机的完整路径（如 C:\\Program Files\\PelmoraSystem\\），不含 . 或 .. 部分、末尾的点或空格及设备名：/" + name + "=" + value;
        return false;
      }
    } else if (name == "SHORTCUTS") {
      out->shortcuts_given = true;
      if (!read_shortcut_list(value, &out->shortcuts)) {
        *problem = "快捷方式列表须为 desktop、programs、startmenu 或 none：/SHORTCUTS=" + value;
        return false;
      }
    } else if (name == "LOG") {
      if (!path_characters_allowed(value) || ends_with_backslash(value)) {
        *problem = "日志文件名无效：/LOG=" + value;
        return false;
      }
      out->log_file = value;
    }
  }
  return true;
}

}  // namespace wizard
