// A whole installation through the wizard, then the uninstaller it installed:
// the machine ends as it was before, apart from the shop's changed data and
// the ODBC driver.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine_checks.h"
#include "payloads/demo/com_clsids.h"
#include "platform/files.h"
#include "wizard_driver.h"

namespace {

using namespace machine_checks;
using nav_test::wait_until;
using nav_test::WizardDriver;

constexpr int kInstallTimeoutMs = 300000;
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvanePelmora";

bool key_exists(HKEY root, const std::string& key) {
  HKEY h;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

DWORD registry_number(const char* value) {
  DWORD v = 0, size = sizeof v;
  RegGetValueA(HKEY_LOCAL_MACHINE, kUninstallKey, value, RRF_RT_REG_DWORD, nullptr, &v, &size);
  return v;
}

void list_tree(const std::string& folder, std::vector<std::string>* out) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    const bool folder_entry = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    out->push_back(folder + name + (folder_entry ? "\\" : ""));
    if (folder_entry) list_tree(folder + name + "\\", out);
  } while (FindNextFileA(h, &data));
  FindClose(h);
}

// Every path below folder except under skip, sorted.
std::vector<std::string> tree(const std::string& folder, const std::string& skip) {
  std::vector<std::string> all, out;
  list_tree(folder, &all);
  for (const std::string& p : all)
    if (p.compare(0, skip.size(), skip) != 0) out.push_back(p);
  std::sort(out.begin(), out.end());
  return out;
}

// What the test compares before and after: the components' keys, the
// shortcuts and the program's entry.
struct MachineState {
  std::vector<bool> component_keys;
  std::vector<bool> shortcuts;
  bool uninstall_key;
  bool operator==(const MachineState& o) const {
    return component_keys == o.component_keys && shortcuts == o.shortcuts && uninstall_key == o.uninstall_key;
  }
};
MachineState machine_state() {
  MachineState s;
  for (const DemoComServer& com : kDemoComServers)
    s.component_keys.push_back(key_exists(HKEY_CLASSES_ROOT, std::string("CLSID\\") + com.clsid));
  const ShortcutPaths links = shortcut_paths();
  for (const std::string& p : {links.desktop, links.programs, links.group, links.group_program,
                               links.group_uninstall, links.group_help})
    s.shortcuts.push_back(GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES);
  s.uninstall_key = key_exists(HKEY_LOCAL_MACHINE, kUninstallKey);
  return s;
}

TEST(Uninstall, WizardInstallThenUninstallLeavesTheMachineAsBeforeButTheShopsData) {
  ComScope com;
  for (const DemoComServer& c : kDemoComServers)
    RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + c.clsid).c_str());
  const ShortcutPaths links = shortcut_paths();
  for (const std::string& link :
       {links.desktop, links.programs, links.group_program, links.group_uninstall, links.group_help})
    DeleteFileA(link.c_str());
  RemoveDirectoryA(links.group.c_str());
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);

  WizardDriver w("uninst_e2e");
  const std::string temp = w.dir() + "temp\\";
  const std::string program = w.dir() + "Pelmora 程序\\";
  const std::string database = program + "mysql\\";
  ASSERT_TRUE(platform::create_folder_path(temp));
  const std::vector<std::string> files_before = tree(w.dir(), temp);
  const MachineState before = machine_state();

  // The wizard with every shortcut; the last page closed without the driver.
  ASSERT_TRUE(w.start_program(automation::setup_exe_path(), {{"TEMP", temp}, {"TMP", temp}}, w.dir()));
  ASSERT_TRUE(w.next_to(2));
  ASSERT_TRUE(w.type(ids::kProgramFolderEdit, program));
  ASSERT_TRUE(w.next());
  ASSERT_TRUE(w.type(ids::kDatabaseFolderEdit, database));
  ASSERT_TRUE(w.next());
  ASSERT_TRUE(w.post_next());
  automation::SetupProcess& s = w.setup();
  ASSERT_TRUE(wait_until(
      [&] {
        const std::vector<std::string> lines = s.list_items(ids::kCopyList);
        return !lines.empty() && lines.back() == "程序安装完毕。" && s.enabled(ids::kNextButton);
      },
      kInstallTimeoutMs));
  ASSERT_TRUE(w.post_next());
  ASSERT_TRUE(wait_until(
      [&] {
        const std::vector<std::string> lines = s.list_items(ids::kRegisterList);
        return !lines.empty() && lines.back() == "-- 注册系统组件完毕。";
      },
      kInstallTimeoutMs));
  ASSERT_TRUE(w.next());
  ASSERT_TRUE(PostMessageW(s.window(), WM_CLOSE, 0, 0));
  DWORD code = 99;
  ASSERT_TRUE(s.wait_for_exit(&code, 30000));

  // Windows' list of installed programs has the entry.
  EXPECT_EQ(registry_text(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallLocation"), program);
  EXPECT_EQ(registry_text(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"),
            "\"" + program + "Orvane_Uninstall.exe\"");
  EXPECT_EQ(registry_text(HKEY_LOCAL_MACHINE, kUninstallKey, "QuietUninstallString"),
            "\"" + program + "Orvane_Uninstall.exe\" /S");
  EXPECT_EQ(registry_text(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayIcon"), program + "Pelmora_System.exe,0");
  EXPECT_FALSE(registry_text(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayName").empty());
  EXPECT_FALSE(registry_text(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion").empty());
  EXPECT_FALSE(registry_text(HKEY_LOCAL_MACHINE, kUninstallKey, "Publisher").empty());
  EXPECT_GT(registry_number("EstimatedSize"), 10000u);  // the demo archives unpack to over 10 MB
  EXPECT_EQ(registry_number("NoModify"), 1u);
  EXPECT_EQ(registry_number("NoRepair"), 1u);
  EXPECT_TRUE(machine_state().uninstall_key);

  // The shop used its database.
  const std::string table = database + "data\\pelmora\\t_001.MYD";
  ASSERT_TRUE(file_checks::is_file(table));
  ASSERT_TRUE(platform::write_file(table, {"the shop's sales"}));
  const std::string spare = w.dir() + "spare\\Orvane_Uninstall.exe";
  ASSERT_TRUE(platform::create_folder_path(w.dir() + "spare\\"));
  ASSERT_TRUE(CopyFileA((program + "Orvane_Uninstall.exe").c_str(), spare.c_str(), FALSE));

  // The installed uninstaller, as the user starts it: one question, then
  // the closing text naming the kept table.
  automation::SetupProcess u;
  ASSERT_TRUE(u.start(program + "Orvane_Uninstall.exe", {{"TEMP", temp}, {"TMP", temp}}, w.dir()));
  automation::MessageBoxInfo box;
  ASSERT_TRUE(u.wait_for_message_box(&box));
  ASSERT_TRUE(u.answer(box, IDYES));
  ASSERT_TRUE(wait_until([&] { return u.wait_for_message_box(&box, 100) && box.text.find("已从") != std::string::npos; },
                         kInstallTimeoutMs))
      << box.text;
  EXPECT_NE(box.text.find("t_001.MYD"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("ODBC"), std::string::npos) << box.text;
  ASSERT_TRUE(u.answer(box));
  ASSERT_TRUE(u.wait_for_exit(&code));
  EXPECT_EQ(code, 0u);
  ASSERT_TRUE(wait_until([] { return !key_exists(HKEY_LOCAL_MACHINE, kUninstallKey); }, kInstallTimeoutMs));

  // As before: components, shortcuts and the entry; the files but for the
  // changed table with its folders (and the spare copy made above).
  EXPECT_TRUE(machine_state() == before);
  std::vector<std::string> expected = files_before;
  for (const std::string& p : {program, database, database + "data\\", database + "data\\pelmora\\", table,
                               w.dir() + "spare\\", spare})
    expected.push_back(p);
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(wait_until([&] { return tree(w.dir(), temp) == expected; }, 30000));
  EXPECT_EQ(tree(w.dir(), temp), expected);
  EXPECT_EQ(file_checks::read_file(table), "the shop's sales");

  // Running it again, with nothing installed any more, changes nothing.
  automation::SetupProcess again;
  ASSERT_TRUE(again.start(spare, {{"TEMP", temp}, {"TMP", temp}}, w.dir(), "/S"));
  ASSERT_TRUE(again.wait_for_exit(&code));
  EXPECT_EQ(code, 4u);
  EXPECT_EQ(tree(w.dir(), temp), expected);
  EXPECT_TRUE(machine_state() == before);
}

}  // namespace
