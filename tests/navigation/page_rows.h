#pragma once
// What each page shows in its header and button row, written out here on its
// own so the tests do not read the program's table back to itself.
#include <string>

#include "wizard_driver.h"

namespace nav_test {

struct ExpectedRow {
  const char* title;
  const char* subtitle;
  bool back_enabled;
  const char* next_caption;
  bool next_enabled;  // page 5: once the install worker has finished
  const char* exit_caption;
};

// Pages 0 to 5 keep the Exit caption the window was designed with.
inline const ExpectedRow kRows[8] = {
    {"欢迎使用《OrvanePelmora》安装向导", "这个向导将指引您完成《OrvanePelmora》的安装进程", false, "下一步", true,
     "退 出"},
    {"OrvanePelmora许可协议", "在安装《OrvanePelmora》软件前，请仔细阅读本软件的授权许可协议", true, "我同意", true,
     "退 出"},
    {"选定程序安装位置", "请选择要安装《OrvanePelmora》的文件夹位置", true, "下一步", true, "退 出"},
    {"选定MySQL数据库安装位置", "请选择要安装MySQL数据库的文件夹位置", true, "下一步", true, "退 出"},
    {"创建菜单及快捷方式", "请选择要创建的程序菜单及快捷方式的位置", true, "开始安装", true, "退 出"},
    {"安装程序及组件", "安装向导正在将文件安装到指定的目录中，请稍候", false, "下一步", true, "退 出"},
    {"创建快捷方式及注册组件", "安装向导创建相应的快捷方式及注册系统所需的控件组件", false, "下一步", true, "退  出"},
    {"安装完成", "安装向导已成功安运行完毕", false, "下一步", false, "完  成"},
};

// Checks that `page` is the one page shown and that its row is in place.
inline void expect_page(WizardDriver& w, int page) {
  SCOPED_TRACE("page " + std::to_string(page));
  ASSERT_EQ(w.shown_page(), page);
  const ExpectedRow& row = kRows[page];
  const automation::SetupProcess& s = w.setup();
  EXPECT_EQ(s.text(wizard::ids::kTitleLabel), row.title);
  EXPECT_EQ(s.text(wizard::ids::kSubtitleLabel), row.subtitle);
  EXPECT_EQ(s.text(wizard::ids::kBackButton), "上一步");
  EXPECT_EQ(s.enabled(wizard::ids::kBackButton), row.back_enabled);
  EXPECT_EQ(s.text(wizard::ids::kNextButton), row.next_caption);
  EXPECT_EQ(s.enabled(wizard::ids::kNextButton), row.next_enabled);
  EXPECT_EQ(s.text(wizard::ids::kExitButton), row.exit_caption);
  EXPECT_TRUE(s.enabled(wizard::ids::kExitButton));
}

}  // namespace nav_test
