#include "wizard/page_table.h"

#include "platform/ui/toolkit.h"
#include "wizard/control_ids.h"

namespace wizard {

namespace {

// Page 5 is entered with Next disabled; the install worker's finished notice
// makes it available (WorkerNotice in install_pages.cpp).
const PageRow kPageTable[kPageCount] = {
    {"欢迎使用《OrvanePelmora》安装向导", "这个向导将指引您完成《OrvanePelmora》的安装进程", true, "下一步",
     false, false, nullptr},
    {"OrvanePelmora许可协议", "在安装《OrvanePelmora》软件前，请仔细阅读本软件的授权许可协议", false, "我同意",
     false, false, nullptr},
    {"选定程序安装位置", "请选择要安装《OrvanePelmora》的文件夹位置", false, "下一步", false, false, nullptr},
    {"选定MySQL数据库安装位置", "请选择要安装MySQL数据库的文件夹位置", false, "下一步", false, false, nullptr},
    {"创建菜单及快捷方式", "请选择要创建的程序菜单及快捷方式的位置", false, "开始安装", false, false, nullptr},
    {"安装程序及组件", "安装向导正在将文件安装到指定的目录中，请稍候", true, "下一步", true, false, nullptr},
    {"创建快捷方式及注册组件", "安装向导创建相应的快捷方式及注册系统所需的控件组件", true, "下一步", false, false,
     "退  出"},
    {"安装完成", "安装向导已成功安运行完毕", true, "下一步", true, false, "完  成"},
};

}  // namespace

const PageRow* page_row(int32_t page) {
  if (page < 0 || page >= kPageCount) return nullptr;
  return &kPageTable[page];
}

void WritePageRow(int32_t page) {
  const PageRow* row = page_row(page);
  if (!row) return;
  platform::ui::set_text(ids::kTitleLabel, row->title);
  platform::ui::set_text(ids::kSubtitleLabel, row->subtitle);
  platform::ui::set_disabled(ids::kBackButton, row->back_disabled ? 1 : 0);
  platform::ui::set_caption(ids::kNextButton, row->next_caption);
  platform::ui::set_disabled(ids::kNextButton, row->next_disabled ? 1 : 0);
  platform::ui::set_disabled(ids::kExitButton, row->exit_disabled ? 1 : 0);
  if (row->exit_caption) platform::ui::set_caption(ids::kExitButton, row->exit_caption);
  platform::ui::set_caption(ids::kBackButton, kBackCaption);
}

}  // namespace wizard
