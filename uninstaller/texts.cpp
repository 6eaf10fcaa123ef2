/*
 * Holds the uninstaller's fixed message texts and builds the texts that depend on a path or an
 * Outcome. closing_text starts with either the failure line or the success line. It then appends
 * the outcome's lists through append_list, which skips empty lists and shortens long ones. Folders
 * already implied by the other lists are filtered out first.
 */
#include "uninstaller/texts.h"

#include "install/path_rules.h"

namespace uninstaller {

const char kTitle[] = "Pelmora卸载程序";
const char kQuestion[] =
    "您确定要从这台电脑上移除 Pelmora 及其所有组件吗？\r\n\r\n"
    "安装后被更改过的文件（例如店铺的数据库文件）不会删除，卸载结束时会列出。";
const char kNotInstalled[] =
    "Windows 的已安装程序列表中没有记录本文件夹中的 Pelmora，卸载无法进行。\r\n\r\n"
    "请从安装目录中运行卸载程序，或在“程序和功能”中选择 Pelmora 卸载。没有删除任何文件。";
const char kCannotStart[] = "卸载程序无法在临时文件夹中启动，卸载没有进行，没有删除任何文件。";
const char kCopyGaveNoAnswer[] =
    "卸载程序的临时副本已启动，但没有报告结果就结束了（可能被其他程序终止）。"
    "部分文件可能已被删除，请查看日志，然后再次运行卸载程序。";
const char kBadCommandLine[] =
    "命令行参数有误。\r\n\r\n可用参数：\r\n  /S\t静默卸载，不显示任何窗口\r\n  /LOG=文件\t把卸载过程写入文本日志（UTF-8）";
const char kOtherRunning[] =
    "安装程序或另一个卸载程序正在运行，卸载无法进行。\r\n\r\n请等它结束后再卸载。没有删除任何文件。";
const char kProgramsStillRunning[] = "有程序正在从安装目录中运行，卸载没有进行，没有删除任何文件。";

namespace {

// Upper limit on the items named per list before only a count is given.
constexpr size_t kListedAtMost = 12;

void append_list(std::string* text, const char* heading, const std::vector<std::string>& items) {
  if (items.empty()) return;
  *text += "\r\n\r\n";
  *text += heading;
  for (size_t i = 0; i < items.size() && i < kListedAtMost; ++i) *text += "\r\n  " + items[i];
  // E.g. 15 items: the first 12 are listed, then one line giving the total of 15.
  if (items.size() > kListedAtMost) *text += "\r\n  ……共 " + std::to_string(items.size()) + " 项";
}

// The left folders that hold something besides the kept files: a folder kept
// only because a listed file lies in it goes without saying.
std::vector<std::string> folders_worth_listing(const Outcome& outcome) {
  std::vector<std::string> out;
  for (const std::string& folder : outcome.left_folders) {
    bool holds_kept = false;
    for (const std::string& file : outcome.kept_changed) holds_kept = holds_kept || install::is_inside(file, folder);
    for (const std::string& other : outcome.left_folders)
      holds_kept = holds_kept || install::is_inside(other, folder);
    if (!holds_kept) out.push_back(folder);
  }
  return out;
}

}  // namespace

std::string log_missing_text(const std::string& path) {
  return "找不到卸载记录文件：\r\n" + path + "\r\n\r\n卸载没有进行，没有删除任何文件。";
}

std::string log_damaged_text(const std::string& path) {
  return "卸载记录文件已损坏，无法读取：\r\n" + path + "\r\n\r\n卸载没有进行，没有删除任何文件。";
}

std::string closing_text(const Outcome& outcome) {
  std::string text;
  // Any failure replaces the success line. The other lists follow in a fixed order, and the ODBC
  // note is always appended last.
  if (!outcome.failed.empty()) {
    text = "部分文件无法删除，可能正在被使用。请关闭 Pelmora 后再次运行卸载程序。";
    append_list(&text, "无法删除：", outcome.failed);
  } else {
    text = "Pelmora 已从您的电脑上移除。";
  }
  append_list(&text, "以下文件在安装后被更改过，已保留：", outcome.kept_changed);
  append_list(&text, "以下文件夹中还有其他文件，已保留：", folders_worth_listing(outcome));
  append_list(&text, "以下记录指向安装目录以外，未删除：", outcome.refused);
  text += "\r\n\r\nODBC 数据库驱动程序仍保留在系统中（其他程序可能正在使用它）；"
          "如不再需要，可在“程序和功能”中单独卸载。";
  return text;
}

}  // namespace uninstaller
