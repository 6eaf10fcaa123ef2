// A whole installation through the wizard, then the uninstaller it installed:
// the machine ends as it was before, apart from the shop's changed data and
// the ODBC driver.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file_checks.h"
#include "machine_checks.h"
#include "payloads/demo/com_clsids.h"
#include "platform/file_entry.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/text_log.h"
#include "wizard_driver.h"

namespace {

using namespace machine_checks;
using file_checks::list_tree;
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
// "components 1010 shortcuts 110000000000 entry 0": what differs, when it does.
std::string describe(const MachineState& s) {
  std::string out = "components ";
  for (bool b : s.component_keys) out += b ? '1' : '0';
  out += " shortcuts ";
  for (bool b : s.shortcuts) out += b ? '1' : '0';
  return out + " entry " + (s.uninstall_key ? "1" : "0");
}

MachineState machine_state() {
  MachineState s;
  for (const DemoComServer& com : kDemoComServers)
    s.component_keys.push_back(key_exists(HKEY_CLASSES_ROOT, std::string("CLSID\\") + com.clsid));
  for (const ShortcutPaths& links : {shortcut_paths(), common_shortcut_paths()})
    for (const std::string& p : {links.desktop, links.programs, links.group, links.group_program,
                                 links.group_uninstall, links.group_help})
      s.shortcuts.push_back(GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES);
  s.uninstall_key = key_exists(HKEY_LOCAL_MACHINE, kUninstallKey);
  return s;
}

// Removes what an earlier run may have left: the components' keys, the
// shortcuts in both kinds of folders, the entry.
void clear_machine() {
  for (const DemoComServer& c : kDemoComServers)
    RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + c.clsid).c_str());
  for (const ShortcutPaths& links : {shortcut_paths(), common_shortcut_paths()}) {
    for (const std::string& link :
         {links.desktop, links.programs, links.group_program, links.group_uninstall, links.group_help})
      DeleteFileA(link.c_str());
    // The group folder with whatever an earlier test left in it: a folder
    // still there would count as the machine's own and the uninstaller would
    // then remove it.
    platform::delete_directory(links.group);
  }
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKey);
}

struct SilentRun {
  DWORD code = 99;
  bool window_seen = false;
};

// Runs exe with arguments, TEMP and TMP set to temp and the current folder
// cwd, watching for any window (a message box too) until it ends.
SilentRun run_silently(const std::string& exe, const std::string& arguments, const std::string& temp,
                       const std::string& cwd) {
  SilentRun run;
  automation::SetupProcess p;
  EXPECT_TRUE(p.start(exe, {{"TEMP", temp}, {"TMP", temp}}, cwd, arguments)) << exe << " " << arguments;
  const DWORD start = GetTickCount();
  while (p.running() && static_cast<int>(GetTickCount() - start) < kInstallTimeoutMs) {
    if (p.shows_a_window()) run.window_seen = true;
    Sleep(50);
  }
  EXPECT_TRUE(p.wait_for_exit(&run.code, 1000)) << exe << " " << arguments;
  return run;
}

TEST(Uninstall, WizardInstallThenUninstallLeavesTheMachineAsBeforeButTheShopsData) {
  ComScope com;
  clear_machine();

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
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, program));
  ASSERT_TRUE(w.next());
  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, database));
  ASSERT_TRUE(w.next());
  ASSERT_TRUE(w.post_next());
  automation::SetupProcess& s = w.setup();
  ASSERT_TRUE(wait_until(
      [&] {
        const std::vector<std::string> lines = s.list_items(wizard::ids::kCopyList);
        return !lines.empty() && lines.back() == "程序安装完毕。" && s.enabled(wizard::ids::kNextButton);
      },
      kInstallTimeoutMs));
  ASSERT_TRUE(w.post_next());
  ASSERT_TRUE(wait_until(
      [&] {
        const std::vector<std::string> lines = s.list_items(wizard::ids::kRegisterList);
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
  ASSERT_TRUE(platform::copy_new_file(program + "Orvane_Uninstall.exe", spare));

  // The installed uninstaller, as the user starts it (with a log, which a
  // failure below prints): one question, then the closing text naming the
  // kept table.
  const std::string uninstall_log = temp + "uninstall.log";
  automation::SetupProcess u;
  ASSERT_TRUE(
      u.start(program + "Orvane_Uninstall.exe", {{"TEMP", temp}, {"TMP", temp}}, w.dir(), "/LOG=" + uninstall_log));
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
  EXPECT_TRUE(machine_state() == before) << describe(machine_state()) << " against " << describe(before);
  std::vector<std::string> expected = files_before;
  for (const std::string& p : {program, database, database + "data\\", database + "data\\pelmora\\", table,
                               w.dir() + "spare\\", spare})
    expected.push_back(p);
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(wait_until([&] { return tree(w.dir(), temp) == expected; }, 30000))
      << file_checks::read_file(uninstall_log);
  EXPECT_EQ(tree(w.dir(), temp), expected) << file_checks::read_file(uninstall_log);
  EXPECT_EQ(file_checks::read_file(table), "the shop's sales");

  // Running it again, with nothing installed any more, changes nothing.
  automation::SetupProcess again;
  ASSERT_TRUE(again.start(spare, {{"TEMP", temp}, {"TMP", temp}}, w.dir(), "/S"));
  ASSERT_TRUE(again.wait_for_exit(&code));
  EXPECT_EQ(code, 4u);
  EXPECT_EQ(tree(w.dir(), temp), expected);
  EXPECT_TRUE(machine_state() == before) << describe(machine_state()) << " against " << describe(before);
}

// A deployment tool's round trip: the silent setup for all users into a folder
// with a blank and Chinese characters, then the entry's quiet uninstall
// command with a log. Nothing is shown, both end with 0, and the machine is
// as before (the ODBC driver stays, by design); a second run finds nothing
// installed and changes nothing.
TEST(Uninstall, SilentInstallThenQuietUninstallLeavesTheMachineAsBefore) {
  ComScope com;
  clear_machine();
  WizardDriver w("uninst_silent");
  const std::string temp = w.dir() + "temp\\";
  const std::string program = w.dir() + "静默 程序\\";
  const std::string log = w.dir() + "卸载 日志.txt";
  ASSERT_TRUE(platform::create_folder_path(temp));
  const std::vector<std::string> files_before = tree(w.dir(), temp);
  const MachineState before = machine_state();

  const std::string install_log = temp + "install.log";
  const SilentRun install = run_silently(automation::setup_exe_path(),
                                         "/S /ALLUSERS \"/D=" + program + "\" \"/LOG=" + install_log + "\"", temp, w.dir());
  ASSERT_EQ(install.code, 0u) << file_checks::read_file(install_log);
  EXPECT_FALSE(install.window_seen);
  // Installed for all users, and listed with its quiet uninstall command.
  const ShortcutPaths common = common_shortcut_paths();
  for (const std::string& p : {common.desktop, common.programs, common.group_program})
    EXPECT_TRUE(file_checks::is_file(p)) << p;
  EXPECT_TRUE(file_checks::is_file(program + "mysql\\data\\pelmora\\t_001.MYD"));
  EXPECT_EQ(registry_text(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallLocation"), program);
  const std::string quiet = registry_text(HKEY_LOCAL_MACHINE, kUninstallKey, "QuietUninstallString");
  const std::string uninstaller = program + "Orvane_Uninstall.exe";
  ASSERT_EQ(quiet, "\"" + uninstaller + "\" /S");
  const std::string spare = w.dir() + "spare\\Orvane_Uninstall.exe";
  ASSERT_TRUE(platform::create_folder_path(w.dir() + "spare\\"));
  ASSERT_TRUE(platform::copy_new_file(uninstaller, spare));

  // The quiet command as the entry gives it, with a log in the test's folder.
  const SilentRun uninstall = run_silently(uninstaller, "/S \"/LOG=" + log + "\"", temp, w.dir());
  EXPECT_EQ(uninstall.code, 0u) << file_checks::read_file(log);
  EXPECT_FALSE(uninstall.window_seen);
  ASSERT_TRUE(wait_until([] { return !key_exists(HKEY_LOCAL_MACHINE, kUninstallKey); }, kInstallTimeoutMs));

  std::vector<std::string> expected = files_before;
  for (const std::string& p : {log, w.dir() + "spare\\", spare}) expected.push_back(p);
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(wait_until([&] { return tree(w.dir(), temp) == expected; }, 30000));
  EXPECT_EQ(tree(w.dir(), temp), expected);
  EXPECT_TRUE(machine_state() == before) << describe(machine_state()) << " against " << describe(before);
  // The log (written by the temporary copy, which ends after the entry is
  // gone) ends with the exit code.
  const std::string last = platform::ansi_to_utf8("退出代码 0\r\n");
  std::string text;
  EXPECT_TRUE(wait_until(
      [&] {
        text = file_checks::read_file(log);
        return text.size() > last.size() && text.compare(text.size() - last.size(), last.size(), last) == 0;
      },
      30000))
      << text;
  EXPECT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0);
  // The all-users desktop's link, named as the uninstaller writes paths (one backslash).
  const std::string desktop_link = platform::get_special_folder(platform::kFolderCommonDesktop) + "Pelmora.lnk";
  EXPECT_NE(text.find(platform::ansi_to_utf8("已删除：" + desktop_link + "\r\n")), std::string::npos) << text;

  // Again, from the spare copy: nothing is installed (4), nothing changes.
  const SilentRun again = run_silently(spare, "/S", temp, w.dir());
  EXPECT_EQ(again.code, 4u);
  EXPECT_FALSE(again.window_seen);
  EXPECT_EQ(tree(w.dir(), temp), expected);
  EXPECT_TRUE(machine_state() == before) << describe(machine_state()) << " against " << describe(before);
}

}  // namespace
