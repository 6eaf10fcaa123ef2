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
// the system's double-byte rule as Windows splits the path: "Café\" (E9 5C)
// is a folder on code page 1252 but one GBK character on 936. Run under both
// locales (see CMakeLists.txt).
TEST(CodePageRemovalPlan, FolderRecordsAreSplitByTheSystemsRule) {
  const unsigned acp = GetACP();
  ASSERT_TRUE(acp == 936 || acp == 1252) << acp;
  const std::vector<LogRecord> records = {
      {1, "C:\\Shop\\", 5},
      {2, "C:\\Shop\\Caf\xE9\\", 0},
      {3, "C:\\Shop\\Help\\", 0},
  };
  const uninstaller::Plan plan = uninstaller::plan_removal(records, entry());
  EXPECT_TRUE(plan.refused.empty());
  ASSERT_EQ(plan.steps.size(), 2u);
  EXPECT_EQ(plan.steps[0].kind, StepKind::kFolder);
  EXPECT_EQ(plan.steps[0].path, "C:\\Shop\\Help");
  EXPECT_EQ(plan.steps[1].kind, acp == 1252 ? StepKind::kFolder : StepKind::kFile);
  EXPECT_EQ(plan.steps[1].path, acp == 1252 ? "C:\\Shop\\Caf\xE9" : "C:\\Shop\\Caf\xE9\\");
}

}  // namespace
