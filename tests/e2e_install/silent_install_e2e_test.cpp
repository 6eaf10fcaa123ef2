// The unattended installation (/S) through the real program: the machine as
// the wizard leaves it, the /LOG= file line by line, every exit code reached
// by a real fault, and the options' effect on the wizard's pages.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install_expectations.h"
#include "machine_checks.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "tests/platform/scratch.h"
#include "wizard/exit_codes.h"
#include "wizard_driver.h"

namespace {

using namespace machine_checks;
using namespace install_expectations;
using nav_test::wait_until;
using nav_test::WizardDriver;

constexpr int kInstallTimeoutMs = 300000;
constexpr char kRegisteredLine[] = "-- 注册系统组件完毕。";
constexpr char kDefaultProgram[] = "C:\\Program Files\\PelmoraSystem\\";

struct SilentRun {
  DWORD code = 99;
  bool window_seen = false;
};

// Runs exe with arguments, TEMP and TMP set to temp and the current folder
// cwd, watching for any window until it ends.
SilentRun run_setup(const std::string& exe, const std::string& arguments, const std::string& temp,
                    const std::string& cwd) {
  SilentRun run;
  automation::SetupProcess setup;
  EXPECT_TRUE(setup.start(exe, {{"TEMP", temp}, {"TMP", temp}}, cwd, arguments)) << arguments;
  const DWORD start = GetTickCount();
  while (setup.running() && static_cast<int>(GetTickCount() - start) < kInstallTimeoutMs) {
    if (setup.shows_a_window()) run.window_seen = true;
    Sleep(50);
  }
  EXPECT_TRUE(setup.wait_for_exit(&run.code, 1000)) << arguments;
  return run;
}

// The /LOG= file's lines without their times, in GBK; checks the byte-order
// mark and that every line carries a time.
std::vector<std::string> log_lines(const std::string& path) {
  const std::string bytes = read_file(path);
  std::vector<std::string> lines;
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF") << path;
  if (bytes.size() < 3) return lines;
  size_t start = 3;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = bytes.substr(start, end - start);
    EXPECT_TRUE(line.size() >= 25 && line[4] == '-' && line[10] == ' ' && line[13] == ':' && line[23] == ' ')
        << line;
    lines.push_back(file_checks::gbk_from_utf8(line.substr(25)));
  }
  return lines;
}

bool starts_with(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

void remove_links(const ShortcutPaths& links) {
  for (const std::string& link :
       {links.desktop, links.programs, links.group_program, links.group_uninstall, links.group_help})
    DeleteFileA(link.c_str());
  RemoveDirectoryA(links.group.c_str());
}


void expect_links_to(const ShortcutPaths& links, const std::string& program) {
  EXPECT_STRCASEEQ(shortcut_target(links.desktop).c_str(), (program + "Pelmora_System.exe").c_str());
  EXPECT_STRCASEEQ(shortcut_target(links.programs).c_str(), (program + "Pelmora_System.exe").c_str());
  EXPECT_STRCASEEQ(shortcut_target(links.group_program).c_str(), (program + "Pelmora_System.exe").c_str());
  EXPECT_STRCASEEQ(shortcut_target(links.group_uninstall).c_str(), (program + "Orvane_Uninstall.exe").c_str());
  EXPECT_TRUE(nav_test::is_file(links.group_help)) << links.group_help;
}

std::vector<std::string> registration_lines() {
  std::vector<std::string> lines;
  for (const char* component : {"barcodex.ocx", "BarCode.dll", "gregn50.dll", "ReportX.ocx"})
    lines.push_back(std::string("regsvr32 ") + component + " 退出代码 0");
  lines.push_back(kRegisteredLine);
  return lines;
}

TEST(SilentInstall, DefaultFoldersEverythingAsTheWizardLeavesItAndALog) {
  ComScope com;
  uninstall_demo_driver();
  unregister_components();
  WizardDriver w("silent");
  WizardDriver::remove_tree(kDefaultProgram);
  const ShortcutPaths links = shortcut_paths();
  remove_links(links);
  const std::string temp = w.dir() + "temp\\";
  ASSERT_TRUE(platform::create_folder_path(temp));
  const std::string log = w.dir() + "日志 文件.log";

  const std::string arguments = "/S \"/LOG=" + log + "\"";
  const SilentRun run = run_setup(automation::setup_exe_path(), arguments, temp, w.dir());
  EXPECT_EQ(run.code, 0u);
  EXPECT_FALSE(run.window_seen);

  const std::string program = kDefaultProgram;
  const std::string database = program + "mysql\\";
  std::vector<std::string> lines;
  std::vector<LogRecord> records;
  add_unpacking(program, database, &lines, &records);
  expect_unpacked(program_entries(), program);
  expect_unpacked(database_entries(), database);
  add_all_shortcut_records(links, &records);
  EXPECT_EQ(log_records(program + "uninstall.log"), records);
  expect_links_to(links, program);
  expect_components_registered_from(program);
  EXPECT_STRCASEEQ(demo_driver_registered().c_str(), demo_driver_file().c_str());
  EXPECT_TRUE(nav_test::is_file(demo_driver_file()));
  EXPECT_EQ(automation::folder_entries(temp), std::vector<std::string>{}) << "the work folder is gone";

  // The log: the start line with version and options, the folders, page 5's
  // list, page 6's list with each regsvr32 exit code, msiexec's exit code and
  // the exit code.
  const std::vector<std::string> got = log_lines(log);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], std::string("OrvanePelmora 安装程序 ") + SETUP_VERSION + " 无人值守安装开始，命令行：" +
                        arguments);
  EXPECT_TRUE(starts_with(got[1], "程序文件夹：" + program + "；数据库文件夹：" + database +
                                      "；快捷方式：desktop,programs,startmenu；所有用户：否；临时文件夹：" + temp))
      << got[1];
  for (const char* line : {"-- 创建桌面快捷方式完毕", "-- 创建开始菜单快捷方式完毕", "-- 创建程序组菜单快捷方式完毕。",
                           "-- 创建程序组菜单快捷方式完毕。", "-- 创建使用快捷方式完毕。"})
    lines.push_back(line);
  for (const std::string& line : registration_lines()) lines.push_back(line);
  lines.push_back("驱动程序包 msiexec 退出代码 0");
  lines.push_back("退出代码 0");
  EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.end()), lines);

  WizardDriver::remove_tree(kDefaultProgram);
  remove_links(links);
}

// The wizard with given choices, then the unattended run with the same ones as
// options: the same uninstall log, record for record, and the same list lines.
TEST(SilentInstall, SameLogAsTheWizardForAFolderWithBlanksAndChineseAndAShortcutSubset) {
  ComScope com;
  unregister_components();
  const ShortcutPaths links = shortcut_paths();
  remove_links(links);
  WizardDriver w("same");
  const std::string program = w.dir() + "店铺 程序\\";
  const std::string database = w.dir() + "数据 库\\";
  const std::string temp = w.dir() + "temp\\";
  ASSERT_TRUE(platform::create_folder_path(temp));

  // The wizard, with a log: desktop and program group, no Programs-menu shortcut.
  const std::string wizard_log = w.dir() + "wizard.log";
  ASSERT_TRUE(w.setup().start(automation::setup_exe_path(), {{"TEMP", temp}, {"TMP", temp}}, w.dir(),
                              "/LOG=\"" + wizard_log + "\""));
  ASSERT_NE(w.setup().wait_for_window(nav_test::kWindowTitle), nullptr);
  ASSERT_TRUE(w.next_to(2));
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, program));
  ASSERT_TRUE(w.next());
  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, database));
  ASSERT_TRUE(w.next());
  ASSERT_EQ(w.shown_page(), 4);
  ASSERT_TRUE(w.setup().click(wizard::ids::kProgramsMenuCheck));
  ASSERT_EQ(w.setup().checked(wizard::ids::kProgramsMenuCheck), 0);
  ASSERT_TRUE(w.post_next());
  automation::SetupProcess& s = w.setup();
  ASSERT_TRUE(wait_until(
      [&] {
        const std::vector<std::string> l = s.list_items(wizard::ids::kCopyList);
        return !l.empty() && l.back() == "程序安装完毕。" && s.enabled(wizard::ids::kNextButton);
      },
      kInstallTimeoutMs));
  const std::vector<std::string> wizard_copy_list = s.list_items(wizard::ids::kCopyList);
  ASSERT_TRUE(w.post_next());
  ASSERT_TRUE(wait_until(
      [&] {
        const std::vector<std::string> l = s.list_items(wizard::ids::kRegisterList);
        return !l.empty() && l.back() == kRegisteredLine;
      },
      kInstallTimeoutMs));
  const std::vector<std::string> wizard_component_list = s.list_items(wizard::ids::kRegisterList);
  ASSERT_TRUE(w.next());
  ASSERT_TRUE(s.post_click(wizard::ids::kExitButton));
  DWORD code = 99;
  ASSERT_TRUE(s.wait_for_exit(&code, kInstallTimeoutMs));
  ASSERT_EQ(code, 0u);
  const std::vector<LogRecord> wizard_records = log_records(program + "uninstall.log");
  EXPECT_FALSE(nav_test::is_file(links.programs));

  // Everything the wizard made goes, then the unattended run. The program
  // folder is given without its backslash, the database folder quoted with
  // one (the argument rule's \" case).
  WizardDriver::remove_tree(program);
  WizardDriver::remove_tree(database);
  remove_links(links);
  unregister_components();
  const std::string log = w.dir() + "silent.log";
  const std::string arguments = "-s /d=\"" + program.substr(0, program.size() - 1) + "\" /DATA=\"" + database +
                                "\" /SHORTCUTS=Desktop,StartMenu /LOG=\"" + log + "\"";
  const SilentRun run = run_setup(automation::setup_exe_path(), arguments, temp, w.dir());
  EXPECT_EQ(run.code, 0u);
  EXPECT_FALSE(run.window_seen);

  EXPECT_EQ(log_records(program + "uninstall.log"), wizard_records);
  expect_unpacked(program_entries(), program);
  expect_unpacked(database_entries(), database);
  EXPECT_FALSE(nav_test::is_file(links.programs));
  EXPECT_STRCASEEQ(shortcut_target(links.desktop).c_str(), (program + "Pelmora_System.exe").c_str());
  EXPECT_STRCASEEQ(shortcut_target(links.group_program).c_str(), (program + "Pelmora_System.exe").c_str());
  expect_components_registered_from(program);
  EXPECT_EQ(automation::folder_entries(temp), std::vector<std::string>{});

  // Every line of the wizard's two lists is in the log, in the same order.
  const std::vector<std::string> got = log_lines(log);
  std::vector<std::string> listed;
  for (const std::string& line : got)
    if (!starts_with(line, "regsvr32 ") && !starts_with(line, "OrvanePelmora ") && !starts_with(line, "程序文件夹：") &&
        !starts_with(line, "驱动程序包 ") && !starts_with(line, "退出代码 "))
      listed.push_back(line);
  std::vector<std::string> wizard_lines = wizard_copy_list;
  wizard_lines.insert(wizard_lines.end(), wizard_component_list.begin(), wizard_component_list.end());
  EXPECT_EQ(listed, wizard_lines);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), "退出代码 0");

  // The wizard's log holds the same lines after its first: the lists, the
  // exit codes of regsvr32 and msiexec, and its own exit code.
  const std::vector<std::string> wizard_got = log_lines(wizard_log);
  ASSERT_GE(wizard_got.size(), 1u);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(wizard_got[0], std::string("OrvanePelmora 安装程序 ") + SETUP_VERSION + " 安装向导开始，命令行：/LOG=\"" +
                               wizard_log + "\"");
  EXPECT_EQ(std::vector<std::string>(wizard_got.begin() + 1, wizard_got.end()),
            std::vector<std::string>(got.begin() + 2, got.end()));

  remove_links(links);
}

TEST(SilentInstall, AllUsersPutsTheShortcutsInTheCommonFolders) {
  ComScope com;
  const ShortcutPaths own = shortcut_paths();
  const ShortcutPaths common = common_shortcut_paths();
  remove_links(own);
  remove_links(common);
  WizardDriver w("allusers");
  const std::string program = w.dir() + "app\\";
  const SilentRun run = run_setup(automation::setup_exe_path(), "/S /ALLUSERS /D=\"" + program + "\"", w.dir(), w.dir());
  EXPECT_EQ(run.code, 0u);

  std::vector<LogRecord> records = log_records(program + "uninstall.log");
  ASSERT_GE(records.size(), 8u);
  std::vector<LogRecord> expected(records.begin(), records.end() - 8);
  add_all_shortcut_records(common, &expected);
  EXPECT_EQ(records, expected);
  expect_links_to(common, program);
  for (const std::string& link : {own.desktop, own.programs, own.group})
    EXPECT_FALSE(nav_test::is_file(link) || nav_test::is_folder(link)) << link;
  EXPECT_NE(common.desktop, own.desktop);
  remove_links(common);
}

// Everything unpacked, but a shortcut could not be made (a folder stands
// where it goes): not 0, since the installation is not whole, but 8, with the
// shortcut named in the log.
TEST(SilentInstall, AShortcutThatCannotBeMadeEndsWithEight) {
  ComScope com;
  const ShortcutPaths own = shortcut_paths();
  remove_links(own);
  ASSERT_TRUE(CreateDirectoryA(own.desktop.c_str(), nullptr)) << own.desktop;
  WizardDriver w("shortcut_blocked");
  const std::string program = w.dir() + "app\\";
  const std::string log = w.dir() + "setup.log";
  const SilentRun run = run_setup(automation::setup_exe_path(),
                                  "/S /SHORTCUTS=desktop /D=" + program + " \"/LOG=" + log + "\"", w.dir(), w.dir());
  RemoveDirectoryA(own.desktop.c_str());
  EXPECT_EQ(run.code, static_cast<DWORD>(wizard::kExitInstalledIncomplete));
  EXPECT_TRUE(nav_test::is_file(program + "Pelmora_System.exe"));
  const std::vector<std::string> lines = log_lines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "退出代码 8");
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_NE(all.find("创建快捷方式失败：" + own.desktop), std::string::npos) << all;
  EXPECT_NE(all.find("以下部分未完成（见上面的失败记录）：快捷方式\n"), std::string::npos) << all;
}

// The user's Desktop redirected to a folder that does not exist (a share out
// of reach; SYSTEM's desktop): the system names no desktop folder. Once that
// made "\Pelmora.lnk" at the root of the current drive, recorded it and
// ended with 0; now the shortcut is a failure: nothing made or recorded, 8.
TEST(SilentInstall, AMissingDesktopFolderEndsWithEightAndMakesNothingAtTheRoot) {
  ComScope com;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                          0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  char old[1024] = {};
  DWORD type = REG_EXPAND_SZ, size = sizeof old;
  const bool had = RegQueryValueExA(key, "Desktop", nullptr, &type, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS;
  const char away[] = "C:\\no such share\\Desktop";
  RegSetValueExA(key, "Desktop", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(away), sizeof away);
  WizardDriver w("no_desktop");
  const std::string root_link = w.dir().substr(0, 2) + "\\Pelmora.lnk";
  DeleteFileA(root_link.c_str());
  const std::string program = w.dir() + "app\\";
  const std::string log = w.dir() + "setup.log";
  const SilentRun run = run_setup(automation::setup_exe_path(),
                                  "/S /SHORTCUTS=desktop /D=" + program + " \"/LOG=" + log + "\"", w.dir(), w.dir());
  if (had) RegSetValueExA(key, "Desktop", 0, type, reinterpret_cast<const BYTE*>(old), size);
  else RegDeleteValueA(key, "Desktop");
  RegCloseKey(key);
  const bool at_root = nav_test::is_file(root_link);
  DeleteFileA(root_link.c_str());

  EXPECT_EQ(run.code, static_cast<DWORD>(wizard::kExitInstalledIncomplete));
  EXPECT_FALSE(at_root) << root_link;
  for (const LogRecord& record : log_records(program + "uninstall.log"))
    EXPECT_EQ(record.path.find("Pelmora.lnk"), std::string::npos) << record.path;
  std::string all;
  for (const std::string& line : log_lines(log)) all += line + "\n";
  EXPECT_NE(all.find("找不到桌面文件夹，快捷方式未创建"), std::string::npos) << all;
  EXPECT_NE(all.find("以下部分未完成（见上面的失败记录）：快捷方式\n"), std::string::npos) << all;
}

// Each non-zero exit code, reached by a real fault, with no window and the
// reason in the log.
struct ExitCase {
  const char* name;
  const char* setup;         // nullptr: the setup built by this tree
  const char* options;       // after /S; {dir} is this test's folder
  const char* file_in_way;   // a file made where a folder must go (relative to {dir})
  const char* folder_in_way; // a folder made where a file must go
  int code;
  const char* log_has;       // a text some log line holds; nullptr: no log may be written
  const char* cause_has = nullptr;  // a text the traced cause holds, on a line before the failure's
};

std::string expand(std::string text, const std::string& dir) {
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}

class SilentExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(SilentExit, EndsWithItsCodeAndSaysWhy) {
  const ExitCase& c = GetParam();
  WizardDriver w(c.name);
  const std::string temp = w.dir() + "temp\\";
  ASSERT_TRUE(platform::create_folder_path(temp));
  if (c.file_in_way) {
    ASSERT_TRUE(platform::write_file(w.dir() + c.file_in_way, std::vector<std::string>{"x"}));
  }
  if (c.folder_in_way) {
    ASSERT_TRUE(platform::create_folder_path(w.dir() + c.folder_in_way));
  }
  const std::vector<std::string> before = automation::folder_entries(w.dir());
  const std::string log = w.dir() + "setup.log";
  const std::string arguments = "/S " + expand(c.options, w.dir()) + " \"/LOG=" + log + "\"";
  const SilentRun run = run_setup(c.setup ? c.setup : automation::setup_exe_path(), arguments, temp, w.dir());
  EXPECT_EQ(run.code, static_cast<DWORD>(c.code));
  EXPECT_FALSE(run.window_seen);
  EXPECT_EQ(automation::folder_entries(temp), std::vector<std::string>{}) << "no work folder is left";

  if (!c.log_has) {
    // Nothing touched: the test's folder holds what it held, no log either.
    EXPECT_EQ(automation::folder_entries(w.dir()), before);
    return;
  }
  const std::vector<std::string> lines = log_lines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "退出代码 " + std::to_string(c.code));
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  const std::string log_text = expand(c.log_has, w.dir());
  EXPECT_NE(all.find(log_text), std::string::npos) << "no line holds " << log_text << ":\n" << all.substr(all.size() > 600 ? all.size() - 600 : 0);
  if (c.cause_has) {
    const std::string cause_text = expand(c.cause_has, w.dir());
    const size_t cause = all.find(cause_text);
    EXPECT_NE(cause, std::string::npos) << "no line holds " << cause_text << ":\n" << all;
    EXPECT_LT(cause, all.find(log_text));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SilentExit,
    ::testing::Values(
        ExitCase{"UnknownOption", nullptr, "/SILENT", nullptr, nullptr, wizard::kExitBadCommandLine, nullptr},
        ExitCase{"RelativeFolder", nullptr, "/D=app", nullptr, nullptr, wizard::kExitBadCommandLine, nullptr},
        ExitCase{"UnknownShortcut", nullptr, "/SHORTCUTS=desktop,quicklaunch", nullptr, nullptr,
                 wizard::kExitBadCommandLine, nullptr},
        // Folders the uninstaller would refuse: refused here too, before
        // anything is made (no "ShopX" either).
        ExitCase{"FolderWithDotDotParts", nullptr, "/SHORTCUTS=none /D={dir}ShopX\\..\\ShopB\\", nullptr, nullptr,
                 wizard::kExitBadCommandLine, nullptr},
        ExitCase{"FolderWithATrailingDot", nullptr, "/SHORTCUTS=none /D={dir}ShopC.", nullptr, nullptr,
                 wizard::kExitBadCommandLine, nullptr},
        ExitCase{"NetworkFolder", nullptr, "/SHORTCUTS=none /DATA=\\\\srv\\share\\db", nullptr, nullptr,
                 wizard::kExitBadCommandLine, nullptr},
        ExitCase{"ProgramFolderUnderAFile", nullptr, "/SHORTCUTS=none \"/D={dir}blocked\\app\"", "blocked", nullptr,
                 wizard::kExitFolderNotMade, "对不起，您指定的程序安装路径不正确，请重新选择！"},
        ExitCase{"DatabaseFolderUnderAFile", nullptr, "/SHORTCUTS=none /D={dir}app /DATA={dir}blocked\\db", "blocked",
                 nullptr, wizard::kExitFolderNotMade, "系统错误 "},
        // A program folder that was there, which others may change (under
        // Wine every folder is its user's; on Windows this test's folder is
        // too) and no earlier installation names: refused before anything
        // is written in it.
        ExitCase{"ExistingProgramFolderOthersMayChange", nullptr, "/SHORTCUTS=none /D={dir}app", nullptr,
                 "app\\Orvane_Uninstall.exe", wizard::kExitFolderNotMade,
                 "对不起，您指定的程序安装路径不正确，请重新选择！ {dir}app\\（系统错误 5",
                 "{dir}app\\ 原已存在，其所有者"},
        ExitCase{"DatabaseFileCannotBeWritten", nullptr, "/SHORTCUTS=none /D={dir}app /DATA={dir}db", nullptr,
                 "db\\bin\\mysqld.exe", wizard::kExitInstallStopped,
                 "对不起，安装数据库出现错误，安装无法进行，请检查文件后重试！（系统错误 ",
                 // The call that failed, with the file it was about.
                 " 失败：{dir}db\\bin\\mysqld.exe（系统错误 "},
        ExitCase{"CorruptProgramArchive", CORRUPT_SETUP_EXE, "/SHORTCUTS=none /D={dir}app", nullptr, nullptr,
                 wizard::kExitInstallStopped, "文件数据有误",
                 // The archive's entry the fault was found in.
                 "install_temp.tzp 中的条目 "},
        // msiexec refuses a file that is no package with 1620 on Windows, 1627 under Wine.
        ExitCase{"DamagedDriverPackage", DAMAGED_DRIVER_SETUP_EXE, "/SHORTCUTS=none /D={dir}app", nullptr, nullptr,
                 wizard::kExitDriverFailed, "驱动程序包 msiexec 退出代码 162"}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

// Without /S a bad command line is explained in a message box; /? shows the
// options and exit codes; with /S, /? goes to the log.
TEST(g_command_line, BoxesWithoutSilenceAndTheHelpInTheLogWithIt) {
  WizardDriver w("boxes");
  const struct {
    const char* arguments;
    const char* box_has;
    DWORD code;
  } cases[] = {
      {"/D=app", "/D=app", 2},
      {"/?", "/SHORTCUTS=", 0},
      {"-HELP", "6\t", 0},
  };
  for (const auto& c : cases) {
    automation::SetupProcess setup;
    ASSERT_TRUE(setup.start(automation::setup_exe_path(), {{"TEMP", w.dir()}, {"TMP", w.dir()}}, w.dir(), c.arguments));
    automation::MessageBoxInfo box;
    ASSERT_TRUE(setup.wait_for_message_box(&box)) << c.arguments;
    EXPECT_NE(box.text.find(c.box_has), std::string::npos) << box.text;
    EXPECT_EQ(box.title, "OrvanePelmora安装程序");
    ASSERT_TRUE(setup.answer(box));
    DWORD code = 99;
    ASSERT_TRUE(setup.wait_for_exit(&code));
    EXPECT_EQ(code, c.code) << c.arguments;
  }
  EXPECT_EQ(automation::folder_entries(w.dir()), std::vector<std::string>{});

  const std::string log = w.dir() + "help.log";
  const SilentRun run = run_setup(automation::setup_exe_path(), "/S /? /LOG=" + log, w.dir(), w.dir());
  EXPECT_EQ(run.code, 0u);
  EXPECT_FALSE(run.window_seen);
  const std::vector<std::string> lines = log_lines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "3010\t已安装，驱动程序需要重新启动计算机才能完成安装");
  EXPECT_EQ(automation::folder_entries(w.dir()), std::vector<std::string>{"help.log"});
}

// A /LOG= path another user could redirect ends the run with code 2 before
// anything is touched: through a folder that is a link (a planted link once
// had the file where it points deleted and the help written in its place),
// relative, or a device. Without /S a message box names the reason.
TEST(g_command_line, ALogPathThatCouldBeRedirectedIsRefused) {
  WizardDriver w("log refused");
  const std::string elsewhere = w.dir() + "elsewhere\\";
  ASSERT_TRUE(platform::create_folder_path(elsewhere));
  ASSERT_TRUE(platform::write_file(elsewhere + "setup.log", std::vector<std::string>{"not a log"}));
  ASSERT_TRUE(testing_support::make_folder_link(w.dir() + "logs", elsewhere));
  const std::vector<std::string> before = automation::folder_entries(w.dir());
  for (const std::string& log : {w.dir() + "logs\\setup.log", std::string("setup.log"), std::string("\\\\.\\pipe\\x")}) {
    for (const char* help : {"/? ", ""}) {
      const SilentRun run = run_setup(automation::setup_exe_path(), std::string("/S ") + help + "\"/LOG=" + log + "\"",
                                      w.dir(), w.dir());
      EXPECT_EQ(run.code, static_cast<DWORD>(wizard::kExitBadCommandLine)) << help << log;
      EXPECT_FALSE(run.window_seen);
    }
  }
  EXPECT_EQ(testing_support::read_file(elsewhere + "setup.log"), "not a log");
  EXPECT_EQ(automation::folder_entries(w.dir()), before);

  automation::SetupProcess setup;
  ASSERT_TRUE(setup.start(automation::setup_exe_path(), {{"TEMP", w.dir()}, {"TMP", w.dir()}}, w.dir(),
                          "\"/LOG=" + w.dir() + "logs\\setup.log\""));
  automation::MessageBoxInfo box;
  ASSERT_TRUE(setup.wait_for_message_box(&box));
  EXPECT_NE(box.text.find("链接"), std::string::npos) << box.text;
  ASSERT_TRUE(setup.answer(box));
  DWORD code = 99;
  ASSERT_TRUE(setup.wait_for_exit(&code));
  EXPECT_EQ(code, static_cast<DWORD>(wizard::kExitBadCommandLine));
  EXPECT_EQ(testing_support::read_file(elsewhere + "setup.log"), "not a log");
}

// Without /S the options preset the pages: the folders on pages 2 and 3 and
// page 4's boxes, which the user may still change.
TEST(g_command_line, PresetsTheWizardsPages) {
  WizardDriver w("preset");
  const std::string program = "D:\\店铺 程序\\";
  ASSERT_TRUE(w.setup().start(automation::setup_exe_path(), {{"TEMP", w.dir()}, {"TMP", w.dir()}}, w.dir(),
                              "/D=\"D:\\店铺 程序\" /SHORTCUTS=programs"));
  ASSERT_NE(w.setup().wait_for_window(nav_test::kWindowTitle), nullptr);
  ASSERT_TRUE(w.next_to(2));
  EXPECT_EQ(w.text(wizard::ids::kProgramFolderEdit), program);
  EXPECT_NE(w.text(wizard::ids::kProgramFreeSpaceLabel), "剩余空间：");
  ASSERT_TRUE(w.next());
  EXPECT_EQ(w.text(wizard::ids::kDatabaseFolderEdit), program + "mysql\\");
  ASSERT_TRUE(w.next());
  ASSERT_EQ(w.shown_page(), 4);
  EXPECT_EQ(w.setup().checked(wizard::ids::kDesktopShortcutCheck), 0);
  EXPECT_EQ(w.setup().checked(wizard::ids::kProgramsMenuCheck), 1);
  EXPECT_EQ(w.setup().checked(wizard::ids::kStartMenuCheck), 0);
  // Still the user's to change.
  ASSERT_TRUE(w.back());
  ASSERT_TRUE(w.back());
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, "E:\\other\\"));
  EXPECT_EQ(w.text(wizard::ids::kProgramFolderEdit), "E:\\other\\");
  ASSERT_TRUE(w.setup().post_click(wizard::ids::kExitButton));
  DWORD code = 99;
  ASSERT_TRUE(w.setup().wait_for_exit(&code));
  EXPECT_EQ(code, 0u);
}

}  // namespace

namespace {

// A link laid in the database folder (which keeps the list it inherits, so
// its users may do that), at its first level or deeper: the run stops with
// the unpacking's failure, 1, and nothing is written where the link points,
// neither a new file nor a replacement of the one there.
TEST(SilentInstall, NothingIsWrittenThroughALinkInTheDatabaseFolder) {
  for (const char* level : {"bin", "data\\mysql"}) {
    SCOPED_TRACE(level);
    WizardDriver w(std::string("dblink_") + (level[0] == 'b' ? "first" : "deeper"));
    const std::string data = w.dir() + "pdata\\";
    const std::string elsewhere = w.dir() + "elsewhere";
    ASSERT_TRUE(platform::create_folder_path(data + "data\\"));
    ASSERT_TRUE(platform::create_folder_path(elsewhere));
    ASSERT_TRUE(platform::write_file(elsewhere + "\\mysqld.exe", std::vector<std::string>{"theirs"}));
    ASSERT_TRUE(testing_support::make_folder_link(data + level, elsewhere));
    const std::string log = w.dir() + "setup.log";
    const SilentRun run = run_setup(automation::setup_exe_path(),
                                    "/S /SHORTCUTS=none /D=" + w.dir() + "app\\ /DATA=" + data + " \"/LOG=" + log + "\"",
                                    w.dir(), w.dir());
    EXPECT_EQ(run.code, static_cast<DWORD>(wizard::kExitInstallStopped));
    EXPECT_EQ(automation::folder_entries(elsewhere + "\\"), std::vector<std::string>{"mysqld.exe"});
    EXPECT_EQ(read_file(elsewhere + "\\mysqld.exe"), "theirs");
    const std::vector<std::string> lines = log_lines(log);
    ASSERT_FALSE(lines.empty());
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    EXPECT_NE(all.find(data + level), std::string::npos) << all.substr(all.size() > 800 ? all.size() - 800 : 0);
    EXPECT_EQ(lines.back(), "退出代码 1");
  }
}

// Every /LOG= the setup would not write ends the run with 2 before anything
// is installed, and leaves no file: a network path, a hard-linked file, a
// folder that does not exist. An 8.3 spelling of a good folder (as %TEMP%
// is for a long user name) is the same place: the run goes ahead and writes
// the log there.
TEST(g_command_line, EveryLogRefusalIsTwoAndAShortNameOfAGoodFolderIsNone) {
  WizardDriver w("log_cases");
  const std::string other = w.dir() + "someone else's.txt";
  ASSERT_TRUE(platform::write_file(other, std::vector<std::string>{"keep me"}));
  ASSERT_TRUE(CreateHardLinkA((w.dir() + "linked.log").c_str(), other.c_str(), nullptr));
  const std::vector<std::string> before = automation::folder_entries(w.dir());
  for (const std::string& log : {std::string("\\\\localhost\\C$\\setup.log"), w.dir() + "linked.log",
                                 w.dir() + "missing\\setup.log"}) {
    for (const char* help : {"/? ", ""}) {
      const SilentRun run = run_setup(automation::setup_exe_path(),
                                      std::string("/S ") + help + "/SHORTCUTS=none /D=" + w.dir() + "app\\ \"/LOG=" +
                                          log + "\"",
                                      w.dir(), w.dir());
      EXPECT_EQ(run.code, static_cast<DWORD>(wizard::kExitBadCommandLine)) << help << log;
      EXPECT_EQ(automation::folder_entries(w.dir()), before) << help << log;
    }
  }
  EXPECT_EQ(read_file(other), "keep me");

  // The long folder's 8.3 name, as the system makes it up.
  const std::string folder = w.dir() + "LogFolderWithALongName";
  ASSERT_TRUE(platform::create_folder_path(folder));
  char short_name[MAX_PATH] = {};
  ASSERT_NE(GetShortPathNameA(folder.c_str(), short_name, MAX_PATH), 0u);
  ASSERT_STRNE(short_name, folder.c_str());
  const SilentRun run = run_setup(automation::setup_exe_path(),
                                  std::string("/S /? \"/LOG=") + short_name + "\\help.log\"", w.dir(), w.dir());
  EXPECT_EQ(run.code, 0u);
  const std::vector<std::string> lines = log_lines(folder + "\\help.log");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(automation::folder_entries(folder + "\\"), std::vector<std::string>{"help.log"});
}

}  // namespace
