// One real installation through all eight pages, checking every page's row on
// the way forward and back. It registers the demo components (shared machine
// state), so it holds the machine_state lock. No shortcut is ticked, and the
// Finish button is never pressed (that would install the driver package):
// the setup is ended once page 7 has been checked.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_rows.h"
#include "wizard_driver.h"

namespace {

using nav_test::expect_page;
using nav_test::WizardDriver;

TEST(Navigation, NextAndBackThroughAllEightPages) {
  WizardDriver w("nav_walk");
  ASSERT_TRUE(w.start());
  expect_page(w, 0);
  for (int page = 1; page <= 4; ++page) {
    ASSERT_TRUE(w.next());
    expect_page(w, page);
    if (page == 2) {
      ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, w.dir() + "Pelmora\\"));
    }
    if (page == 3) {
      ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, w.dir() + "MySQL\\"));
    }
  }
  w.untick_shortcuts();
  for (int page = 3; page >= 0; --page) {
    ASSERT_TRUE(w.back());
    expect_page(w, page);
  }
  ASSERT_TRUE(w.next_to(4));

  ASSERT_TRUE(w.post_next());
  // The worker's first line comes after page 5's whole row has been written.
  automation::SetupProcess& s = w.setup();
  ASSERT_TRUE(nav_test::wait_until([&] { return !s.list_items(wizard::ids::kCopyList).empty(); }));
  EXPECT_FALSE(s.enabled(wizard::ids::kBackButton));
  // Next comes back only once the worker has written its closing line.
  ASSERT_TRUE(nav_test::wait_until([&] { return s.enabled(wizard::ids::kNextButton); }, 180000));
  const std::vector<std::string> lines = s.list_items(wizard::ids::kCopyList);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "程序安装完毕。");
  expect_page(w, 5);
  EXPECT_TRUE(nav_test::is_file(w.dir() + "Pelmora\\Pelmora_System.exe"));

  // Page 6 registers the components while the click is handled; its last
  // line ends that, and the row is in place by then.
  ASSERT_TRUE(w.post_next());
  ASSERT_TRUE(nav_test::wait_until(
      [&] {
        const std::vector<std::string> done = s.list_items(wizard::ids::kRegisterList);
        return !done.empty() && done.back() == "-- 注册系统组件完毕。";
      },
      120000));
  expect_page(w, 6);
  ASSERT_TRUE(w.next());
  expect_page(w, 7);
}

}  // namespace
