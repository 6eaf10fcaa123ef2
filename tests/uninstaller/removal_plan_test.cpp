// Which log records the uninstaller plans to act on, against the places the
// registry entry names.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "install/install_log.h"
#include "uninstaller/removal_plan.h"

namespace {

using install::LogRecord;
using uninstaller::StepKind;

install::UninstallEntry entry() {
  install::UninstallEntry e;
  e.program_folder = "C:\\Shop\\";
  e.database_folder = "D:\\Data\\mysql\\";
  e.shortcuts.desktop_link = "C:\\Users\\u\\Desktop\\\\Pelmora.lnk";
  e.shortcuts.group_folder = "C:\\Users\\u\\Start Menu\\OrvanePelmora";
  return e;
}

TEST(RemovalPlan, InstalledRecordsBecomeStepsInReverseOrder) {
  const std::vector<LogRecord> records = {
      {1, "C:\\Shop\\", 5},
      {2, "C:\\Shop\\Help\\", 0},
      {3, "C:\\Shop\\Help\\a.htm", 0},
      {3, "c:\\shop\\orvane_uninstall.exe", 0},  // the running uninstaller: removed last, by the caller
      {4, "D:\\Data\\mysql\\my.ini", 0},
      {5, "D:\\Data\\mysql\\my.ini", 0},  // the extraction's closing record repeats the last entry
      {5, "C:\\Users\\u\\Desktop\\\\Pelmora.lnk", 0},
      {6, "C:\\Users\\u\\Start Menu\\OrvanePelmora", 1},
      {7, "C:\\Users\\u\\Start Menu\\OrvanePelmora\\Pelmora.lnk", 0},
      {8, "", 0},  // a failed extraction's closing record
  };
  const uninstaller::Plan plan = uninstaller::plan_removal(records, entry());
  EXPECT_TRUE(plan.refused.empty());
  struct Expected {
    StepKind kind;
    std::string path, root;
  } expected[] = {
      {StepKind::kShortcut, "C:\\Users\\u\\Start Menu\\OrvanePelmora\\Pelmora.lnk",
       "C:\\Users\\u\\Start Menu\\OrvanePelmora"},
      {StepKind::kGroupFolder, "C:\\Users\\u\\Start Menu\\OrvanePelmora", "C:\\Users\\u\\Start Menu"},
      {StepKind::kShortcut, "C:\\Users\\u\\Desktop\\Pelmora.lnk", "C:\\Users\\u\\Desktop"},
      {StepKind::kFile, "D:\\Data\\mysql\\my.ini", "D:\\Data\\mysql"},
      {StepKind::kFile, "C:\\Shop\\Help\\a.htm", "C:\\Shop"},
      {StepKind::kFolder, "C:\\Shop\\Help", "C:\\Shop"},
  };
  ASSERT_EQ(plan.steps.size(), std::size(expected));
  for (size_t i = 0; i < plan.steps.size(); ++i) {
    EXPECT_EQ(plan.steps[i].kind, expected[i].kind) << i;
    EXPECT_EQ(plan.steps[i].path, expected[i].path) << i;
    EXPECT_EQ(plan.steps[i].root, expected[i].root) << i;
  }
}

TEST(RemovalPlan, PathsOutsideTheRegisteredPlacesAreRefused) {
  const std::vector<std::string> crafted = {
      "C:\\Windows\\system32\\kernel32.dll",
      "C:\\Shop\\..\\Windows\\win.ini",
      "C:\\Shop2\\x.txt",
      "C:\\Shop",                                       // the program folder itself as an entry
      "C:\\Users\\u\\Desktop\\report.docx",             // beside the registered shortcut
      "C:\\Users\\u\\Start Menu\\Other\\x.lnk",
      "C:\\Users\\other\\Documents\\shop.xls",
      "\\\\server\\share\\x",
      "C:\\Shop\\NUL",
  };
  std::vector<LogRecord> records = {{1, "C:\\Shop\\", 5}};
  for (const std::string& p : crafted) records.push_back({2, p, 0});
  // A group record that is not the registered group, and a group-like record
  // when no group was made.
  records.push_back({3, "C:\\Windows", 1});
  const uninstaller::Plan plan = uninstaller::plan_removal(records, entry());
  EXPECT_TRUE(plan.steps.empty());
  EXPECT_EQ(plan.refused.size(), crafted.size() + 1);

  install::UninstallEntry no_shortcuts = entry();
  no_shortcuts.shortcuts = {};
  const uninstaller::Plan bare = uninstaller::plan_removal(
      {{1, "C:\\Shop\\", 5},
       {2, "C:\\Users\\u\\Desktop\\\\Pelmora.lnk", 0},
       {3, "C:\\Users\\u\\Start Menu\\OrvanePelmora", 1}},
      no_shortcuts);
  EXPECT_TRUE(bare.steps.empty());
  EXPECT_EQ(bare.refused.size(), 2u);
}


// A record names a folder when it ends with a separator of its own, split by
// GBK's double-byte rule whatever the system's code page, since the log's
// names are GBK on every system: "Café\" is "Caf" A8 A6 5C, a folder, while
// E9 5C is one GBK character, so a record ending so names no folder. Run
// under code pages 936 and 1252 (see CMakeLists.txt): the plan is the same.
TEST(CodePageRemovalPlan, FolderRecordsAreSplitByGbksRuleOnEveryCodePage) {
  const std::vector<LogRecord> records = {
      {1, "C:\\Shop\\", 5},
      {2, "C:\\Shop\\Caf\xA8\xA6\\", 0},
      {2, "C:\\Shop\\\xE9\\", 0},
      {3, "C:\\Shop\\Help\\", 0},
  };
  const uninstaller::Plan plan = uninstaller::plan_removal(records, entry());
  EXPECT_TRUE(plan.refused.empty());
  ASSERT_EQ(plan.steps.size(), 3u);
  EXPECT_EQ(plan.steps[0].kind, StepKind::kFolder);
  EXPECT_EQ(plan.steps[0].path, "C:\\Shop\\Help");
  EXPECT_EQ(plan.steps[1].kind, StepKind::kFile);
  EXPECT_EQ(plan.steps[1].path, "C:\\Shop\\\xE9\\");
  EXPECT_EQ(plan.steps[2].kind, StepKind::kFolder);
  EXPECT_EQ(plan.steps[2].path, "C:\\Shop\\Caf\xA8\xA6");
}

}  // namespace
