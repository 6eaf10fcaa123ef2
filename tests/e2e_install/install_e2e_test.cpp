// The whole setup from start to finish, driven through the real program, and
// the machine checked afterwards: files, uninstall log, shortcuts, registered
// components, the driver package and the work folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "install_expectations.h"
#include "machine_checks.h"
#include "payloads/demo/com_clsids.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "wizard_driver.h"

namespace {

using namespace machine_checks;
using namespace install_expectations;
using nav_test::wait_until;
using nav_test::WizardDriver;

constexpr char kRefusal[] = "对不起，安装向导正在安装过程中，安装向导无法关闭。";
constexpr char kRegisteredLine[] = "-- 注册系统组件完毕。";
constexpr int kInstallTimeoutMs = 300000;

// Presses the Exit button, posts a close request and Alt+F4's close command,
// each answered with the refusal; the setup stays on `page`.
void expect_close_refused(WizardDriver& w, int page) {
  automation::SetupProcess& s = w.setup();
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt == 0) {
      ASSERT_TRUE(s.post_click(wizard::ids::kExitButton));
    } else if (attempt == 1) {
      ASSERT_TRUE(PostMessageW(s.window(), WM_CLOSE, 0, 0));
    } else {
      ASSERT_TRUE(PostMessageW(s.window(), WM_SYSCOMMAND, SC_CLOSE, 0));
    }
    automation::MessageBoxInfo box;
    ASSERT_TRUE(w.wait_for_box(&box)) << "page " << page << " attempt " << attempt;
    EXPECT_EQ(box.title, "向导提示！");
    EXPECT_EQ(box.text, kRefusal);
    EXPECT_EQ(s.message_box_flags(box), MB_ICONEXCLAMATION | MB_OK);
    ASSERT_TRUE(s.answer(box));
    // This box is gone from the screen before the next request: the next
    // refusal cannot be this one still closing. (It is hidden at once and
    // destroyed a little later, so only its being shown is waited for.)
    ASSERT_TRUE(s.wait_for_no_message_box());
    EXPECT_TRUE(s.running());
    EXPECT_EQ(w.shown_page(), page);
  }
}

// Folders the test types on pages 2 and 3 and the one the setup gets as TEMP.
struct RunFolders {
  std::string temp, program, database;
};

// Brings a started setup from page 0 to page 4 with the given folders.
void fill_pages(WizardDriver& w, const RunFolders& f, bool tick_shortcuts) {
  ASSERT_TRUE(w.next_to(2));
  ASSERT_TRUE(w.type(wizard::ids::kProgramFolderEdit, f.program));
  ASSERT_TRUE(w.next());
  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, f.database));
  ASSERT_TRUE(w.next());
  ASSERT_EQ(w.shown_page(), 4);
  if (!tick_shortcuts) w.untick_shortcuts();
}

// Page 4 -> 5 and waits for the worker's end: its closing line, and Next
// available again.
void run_worker(WizardDriver& w) {
  ASSERT_TRUE(w.post_next());
  automation::SetupProcess& s = w.setup();
  ASSERT_TRUE(wait_until(
      [&] {
        const std::vector<std::string> lines = s.list_items(wizard::ids::kCopyList);
        return !lines.empty() && lines.back() == "程序安装完毕。" && s.enabled(wizard::ids::kNextButton);
      },
      kInstallTimeoutMs));
}

// Page 5 -> 6 and waits for the registration's closing line.
void run_components_page(WizardDriver& w) {
  ASSERT_TRUE(w.post_next());
  ASSERT_TRUE(wait_until(
      [&] {
        const std::vector<std::string> lines = w.setup().list_items(wizard::ids::kRegisterList);
        return !lines.empty() && lines.back() == kRegisteredLine;
      },
      kInstallTimeoutMs));
}

std::vector<std::pair<std::string, std::string>> temp_env(const RunFolders& f) {
  return {{"TEMP", f.temp}, {"TMP", f.temp}};
}

TEST(Install, FullInstallWithEveryShortcutRunFromAFolderWithPlantedTools) {
  ComScope com;
  // The driver absent before: the check after the install sees this run's.
  ASSERT_TRUE(uninstall_demo_driver());
  unregister_components();
  WizardDriver w("full");
  // Blanks and Chinese characters in both folders, and characters whose GBK
  // trail byte is 0x5C: "淺" (9C 5C) right before the folder's backslash, "禱"
  // (B6 5C) inside a name. The program archive holds such names too.
  const RunFolders f{w.dir() + "temp\\", w.dir() + "Pelmora 程序淺\\", w.dir() + "数据 禱库\\mysql\\"};
  ASSERT_TRUE(platform::create_folder_path(f.temp));

  // The setup runs from a download folder and a current folder that both
  // hold impostors of the system tools it starts.
  const std::string download = w.dir() + "download\\";
  const std::string current = w.dir() + "current\\";
  ASSERT_TRUE(platform::create_folder_path(download));
  ASSERT_TRUE(platform::create_folder_path(current));
  const std::string setup = download + "OrvanePelmoraSetup.exe";
  ASSERT_TRUE(CopyFileA(automation::setup_exe_path().c_str(), setup.c_str(), FALSE));
  for (const char* tool : {"regsvr32.exe", "cmd.exe", "msiexec.exe"}) {
    ASSERT_TRUE(CopyFileA(PLANTED_TOOL, (download + tool).c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(PLANTED_TOOL, (current + tool).c_str(), FALSE));
  }

  const ShortcutPaths links = shortcut_paths();
  for (const std::string& link :
       {links.desktop, links.programs, links.group_program, links.group_uninstall, links.group_help})
    DeleteFileA(link.c_str());
  RemoveDirectoryA(links.group.c_str());

  std::vector<std::pair<std::string, std::string>> env = temp_env(f);
  env.push_back({"PLANTED_MARKER_DIR", w.dir()});
  ASSERT_TRUE(w.start_program(setup, env, current));
  fill_pages(w, f, true);
  run_worker(w);
  expect_close_refused(w, 5);

  const std::vector<ListedEntry> program = program_entries();
  const std::vector<ListedEntry> database = database_entries();
  std::vector<std::string> lines = {"程序下在进行解压缩文件包，请稍候……", "文件准备就绪，开始复制文件到指定的目录"};
  std::vector<LogRecord> records = {{1, f.program, 5}};
  add_extraction(program, f.program, &lines, &records);
  lines.push_back("文件安装完成，开始复制数据库文件到指定的目录");
  lines.push_back("数据库文件准备就绪，开始复制文件到指定的目录");
  add_extraction(database, f.database, &lines, &records);
  lines.push_back("数据库安装完成");
  lines.push_back("程序安装完毕。");
  EXPECT_EQ(w.setup().list_items(wizard::ids::kCopyList), lines);

  run_components_page(w);
  expect_close_refused(w, 6);
  EXPECT_EQ(w.setup().list_items(wizard::ids::kRegisterList),
            (std::vector<std::string>{"-- 创建桌面快捷方式完毕", "-- 创建开始菜单快捷方式完毕",
                                      "-- 创建程序组菜单快捷方式完毕。", "-- 创建程序组菜单快捷方式完毕。",
                                      "-- 创建使用快捷方式完毕。", kRegisteredLine}));

  ASSERT_TRUE(w.next());
  ASSERT_EQ(w.shown_page(), 7);
  EXPECT_EQ(w.text(wizard::ids::kExitButton), "完  成");
  ASSERT_TRUE(w.setup().post_click(wizard::ids::kExitButton));
  DWORD code = 99;
  ASSERT_TRUE(w.setup().wait_for_exit(&code, kInstallTimeoutMs));
  EXPECT_EQ(code, 0u);

  expect_unpacked(program, f.program);
  expect_unpacked(database, f.database);

  add_all_shortcut_records(links, &records);
  EXPECT_EQ(log_records(f.program + "uninstall.log"), records);

  EXPECT_STRCASEEQ(shortcut_target(links.desktop).c_str(), (f.program + "Pelmora_System.exe").c_str());
  EXPECT_STRCASEEQ(shortcut_target(links.programs).c_str(), (f.program + "Pelmora_System.exe").c_str());
  EXPECT_STRCASEEQ(shortcut_target(links.group_program).c_str(), (f.program + "Pelmora_System.exe").c_str());
  EXPECT_STRCASEEQ(shortcut_target(links.group_uninstall).c_str(), (f.program + "Orvane_Uninstall.exe").c_str());
  // This run's help shortcut (none was left before it): it starts the
  // Windows folder's explorer.exe, a program that is there, with the maker's
  // address, which explorer opens with the user's browser.
  const ShortcutFields help = shortcut_fields(links.group_help);
  EXPECT_STRCASEEQ(help.target.c_str(), explorer_in_windows_folder().c_str());
  EXPECT_NE(GetFileAttributesA(help.target.c_str()), INVALID_FILE_ATTRIBUTES) << help.target;
  EXPECT_EQ(help.arguments, "https://www.orvane.example/pelmora/help/");
  EXPECT_EQ(help.description, "在线使用帮助");
  EXPECT_EQ(help.working_folder, "");
  expect_components_registered_from(f.program);

  const std::string driver = demo_driver_file();
  EXPECT_STRCASEEQ(demo_driver_registered().c_str(), driver.c_str());
  EXPECT_TRUE(nav_test::is_file(driver));

  // The work folder and its three copies are gone, and no impostor ran.
  EXPECT_EQ(automation::folder_entries(f.temp), std::vector<std::string>{});
  for (const std::string& name : automation::folder_entries(w.dir()))
    EXPECT_NE(name.rfind("ran-", 0), 0u) << name << ": a planted tool was run";
}

TEST(Install, NoShortcutTickedAndAClosedLastPageInstallNoDriver) {
  ASSERT_TRUE(uninstall_demo_driver());
  unregister_components();
  WizardDriver w("plain");
  const RunFolders f{w.dir() + "temp\\", w.dir() + "app\\", w.dir() + "db\\"};
  ASSERT_TRUE(platform::create_folder_path(f.temp));
  ASSERT_TRUE(w.start_program(automation::setup_exe_path(), temp_env(f), w.dir()));
  // Typed without their final backslash: each becomes that folder.
  const std::string program_typed = f.program.substr(0, f.program.size() - 1);
  const std::string database_typed = f.database.substr(0, f.database.size() - 1);
  fill_pages(w, {f.temp, program_typed, database_typed}, false);
  EXPECT_EQ(w.text(wizard::ids::kProgramFolderEdit), f.program);
  EXPECT_EQ(w.text(wizard::ids::kDatabaseFolderEdit), f.database);

  // Every way of closing is refused while the worker is still unpacking (the
  // program archive's entries take many list lines; the first few are shown).
  ASSERT_TRUE(w.post_next());
  ASSERT_TRUE(wait_until([&] { return w.setup().list_items(wizard::ids::kCopyList).size() >= 3; }));
  expect_close_refused(w, 5);
  ASSERT_TRUE(wait_until(
      [&] {
        const std::vector<std::string> lines = w.setup().list_items(wizard::ids::kCopyList);
        return !lines.empty() && lines.back() == "程序安装完毕。" && w.setup().enabled(wizard::ids::kNextButton);
      },
      kInstallTimeoutMs));
  run_components_page(w);
  EXPECT_EQ(w.setup().list_items(wizard::ids::kRegisterList), std::vector<std::string>{kRegisteredLine});
  expect_components_registered_from(f.program);

  // No page-6 record: the log ends with the database's closing record.
  const std::vector<ListedEntry> program = program_entries();
  const std::vector<ListedEntry> database = database_entries();
  const std::vector<LogRecord> records = log_records(f.program + "uninstall.log");
  ASSERT_EQ(records.size(), 1 + (program.size() + 1) + (database.size() + 1));
  EXPECT_EQ(records.back().path, installed_path(f.database, database.back().name));

  // A close request on the last page ends the setup without the driver and
  // leaves the work folder with the two archive copies.
  ASSERT_TRUE(w.next());
  ASSERT_EQ(w.shown_page(), 7);
  ASSERT_TRUE(PostMessageW(w.setup().window(), WM_CLOSE, 0, 0));
  DWORD code = 99;
  ASSERT_TRUE(w.setup().wait_for_exit(&code, 30000));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(demo_driver_registered(), "");
  const std::vector<std::string> work = automation::folder_entries(f.temp);
  ASSERT_EQ(work.size(), 1u);
  std::vector<std::string> copies = automation::folder_entries(f.temp + work[0]);
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (std::vector<std::string>{"Data_temp.tzp", "install_temp.tzp"}));
}

// Page 6 could not register a component (its file gone after page 5, so
// regsvr32 fails on it): the wizard says what is missing in a message, and
// the setup ends with 8 as the unattended run does, the /LOG= file naming it.
TEST(Install, AComponentThatCannotRegisterIsToldAndEndsWithEight) {
  unregister_components();
  WizardDriver w("incomplete");
  const RunFolders f{w.dir() + "temp\\", w.dir() + "app\\", w.dir() + "db\\"};
  ASSERT_TRUE(platform::create_folder_path(f.temp));
  const std::string log = w.dir() + "setup.log";
  ASSERT_TRUE(w.start_program(automation::setup_exe_path(), temp_env(f), w.dir(), "\"/LOG=" + log + "\""));
  fill_pages(w, f, false);
  run_worker(w);
  ASSERT_TRUE(DeleteFileA((f.program + "gregn50.dll").c_str()));
  ASSERT_TRUE(w.post_next());
  automation::MessageBoxInfo box;
  ASSERT_TRUE(w.setup().wait_for_message_box(&box, kInstallTimeoutMs));
  EXPECT_EQ(box.title, "安装错误提示！");
  EXPECT_NE(box.text.find("组件注册"), std::string::npos) << box.text;
  EXPECT_EQ(w.setup().message_box_flags(box), MB_ICONEXCLAMATION | MB_OK);
  ASSERT_TRUE(w.setup().answer(box));
  ASSERT_TRUE(wait_until([&] { return w.shown_page() == 6; }));
  ASSERT_TRUE(w.next());
  ASSERT_EQ(w.shown_page(), 7);
  ASSERT_TRUE(PostMessageW(w.setup().window(), WM_CLOSE, 0, 0));
  DWORD code = 99;
  ASSERT_TRUE(w.setup().wait_for_exit(&code, 30000));
  EXPECT_EQ(code, 8u);
  const std::string text = read_file(log);
  EXPECT_NE(text.find(u8"组件未注册：gregn50.dll"), std::string::npos);
  EXPECT_NE(text.find(u8"以下部分未完成（见上面的失败记录）：组件注册"), std::string::npos);
  EXPECT_NE(text.find(u8"退出代码 8"), std::string::npos);
}

TEST(Install, ExitBeforeInstallingEndsAtOnceAndLeavesNothing) {
  for (int page = 0; page <= 4; ++page) {
    WizardDriver w("exit" + std::to_string(page));
    ASSERT_TRUE(w.start());
    ASSERT_TRUE(w.next_to(page));
    ASSERT_TRUE(w.setup().post_click(wizard::ids::kExitButton));
    DWORD code = 99;
    ASSERT_TRUE(w.setup().wait_for_exit(&code, 30000)) << "page " << page;
    EXPECT_EQ(code, 0u) << "page " << page;
    // TEMP is this test's folder: no work folder, nothing else either.
    EXPECT_EQ(automation::folder_entries(w.dir()), std::vector<std::string>{}) << "page " << page;
  }
}

// Installations stopped by a real fault: the message of the failed step, a
// non-zero exit code, and everything the run made removed again.
struct FailureCase {
  const char* name;
  const char* setup;            // nullptr: the setup built by this tree
  const char* program_blocker;  // a folder standing where the program archive puts a file
  const char* database_blocker; // the same in the database folder
  const char* message;
  bool close_while_message_is_up;  // the window closed instead of pressing OK
};

class InstallFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(InstallFailure, ShowsItsMessageAndEndsWithAFailureCode) {
  const FailureCase& c = GetParam();
  WizardDriver w(c.name);
  const RunFolders f{w.dir() + "temp\\", w.dir() + "app\\", w.dir() + "db\\"};
  ASSERT_TRUE(platform::create_folder_path(f.temp));
  if (c.program_blocker) {
    ASSERT_TRUE(platform::create_folder_path(f.program + c.program_blocker));
  }
  if (c.database_blocker) {
    ASSERT_TRUE(platform::create_folder_path(f.database + c.database_blocker));
  }

  ASSERT_TRUE(w.start_program(c.setup ? c.setup : automation::setup_exe_path(), temp_env(f), w.dir()));
  fill_pages(w, f, false);
  ASSERT_TRUE(w.post_next());
  automation::MessageBoxInfo box;
  ASSERT_TRUE(w.setup().wait_for_message_box(&box, kInstallTimeoutMs));
  EXPECT_EQ(box.title, "安装错误提示！");
  EXPECT_EQ(box.text, c.message);
  EXPECT_EQ(w.setup().message_box_flags(box), MB_ICONHAND | MB_OK);
  if (c.close_while_message_is_up) {
    ASSERT_TRUE(PostMessageW(w.setup().window(), WM_CLOSE, 0, 0));
  } else {
    ASSERT_TRUE(w.setup().answer(box));
  }
  DWORD code = 0;
  ASSERT_TRUE(w.setup().wait_for_exit(&code, 30000));
  EXPECT_NE(code, 0u);

  // The run was undone: of the two folders only what stood there before is
  // left (the blocker and the folders above it), no log, no run folder; a
  // folder the run made and left empty is gone.
  for (const auto& [folder, blocker] : {std::pair<std::string, const char*>{f.program, c.program_blocker},
                                        {f.database, c.database_blocker}}) {
    std::vector<std::string> left;
    if (nav_test::is_folder(folder)) file_checks::list_tree(folder, &left);
    // Each level of the blocker, the outer ones first.
    std::vector<std::string> expected;
    if (blocker) {
      const std::string path = std::string(blocker) + "\\";
      for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
        expected.push_back(folder + path.substr(0, at + 1));
    }
    EXPECT_EQ(left, expected);
    if (!blocker && folder == f.program) {
      EXPECT_FALSE(nav_test::is_folder(folder)) << folder;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InstallFailure,
    ::testing::Values(
        FailureCase{"CorruptProgramArchive", CORRUPT_SETUP_EXE, nullptr, nullptr,
                    "对不起，安装文件过程中出现错误，安装无法进行，请检查文件后重试！", false},
        // (A program folder that exists before the run is refused on page 5's
        // entry unless only administrators may change it: the blocker for a
        // file the window is closed over lies in the database folder.)
        FailureCase{"DatabaseServerCannotBeWrittenAndTheWindowClosed", nullptr, nullptr, "bin\\mysqld.exe",
                    "对不起，安装数据库出现错误，安装无法进行，请检查文件后重试！", true},
        FailureCase{"DatabaseFileCannotBeWritten", nullptr, nullptr, "my.ini",
                    "对不起，安装数据库出现错误，安装无法进行，请检查文件后重试！", false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The database archive's copy into the work folder fails: its message,
// a failure code, the program archive unpacked by then taken back. The worker is
// held still at a known point to plant the fault: with the window's thread
// suspended, its next list line waits, and the program archive's hundreds of
// lines lie between the work folder's first copy and the database step.
TEST(Install, DatabaseCopyFailureShowsItsMessage) {
  WizardDriver w("dbcopy");
  const RunFolders f{w.dir() + "temp\\", w.dir() + "app\\", w.dir() + "db\\"};
  ASSERT_TRUE(platform::create_folder_path(f.temp));
  ASSERT_TRUE(w.start_program(automation::setup_exe_path(), temp_env(f), w.dir()));
  fill_pages(w, f, false);
  const DWORD ui_thread = GetWindowThreadProcessId(w.setup().window(), nullptr);
  HANDLE ui = OpenThread(THREAD_SUSPEND_RESUME, FALSE, ui_thread);
  ASSERT_NE(ui, nullptr);

  ASSERT_TRUE(w.post_next());
  std::string work;
  ASSERT_TRUE(wait_until([&] {
    const std::vector<std::string> made = automation::folder_entries(f.temp);
    if (made.size() != 1) return false;
    work = f.temp + made[0] + "\\";
    return nav_test::is_file(work + "install_temp.tzp");
  }));
  ASSERT_NE(SuspendThread(ui), static_cast<DWORD>(-1));
  const bool before_database_step = !nav_test::is_file(work + "Data_temp.tzp");
  const bool planted = platform::create_directory(work + "Data_temp.tzp");
  ResumeThread(ui);
  CloseHandle(ui);
  ASSERT_TRUE(before_database_step) << "the worker passed the database step before it was held";
  ASSERT_TRUE(planted);

  automation::MessageBoxInfo box;
  ASSERT_TRUE(w.setup().wait_for_message_box(&box, kInstallTimeoutMs));
  EXPECT_EQ(box.title, "安装错误提示！");
  EXPECT_EQ(box.text, "对不起，执行解压数据库文件出错，安装无法进行，请检查文件后重试！");
  EXPECT_EQ(w.setup().message_box_flags(box), MB_ICONHAND | MB_OK);
  ASSERT_TRUE(w.setup().answer(box));
  DWORD code = 0;
  ASSERT_TRUE(w.setup().wait_for_exit(&code, 30000));
  EXPECT_EQ(code, 1u);

  // The program archive was unpacked, then taken back with the run: both
  // folders the run made are gone, with the new log.
  EXPECT_FALSE(nav_test::is_folder(f.program));
  EXPECT_FALSE(nav_test::is_folder(f.database));
}

}  // namespace

namespace {

// The same installation whatever the system's ANSI code page: CTest runs this
// case as discovered (code page 936) and again with the test program and the
// setup under an en_US locale (1252) and a hi_IN one (65001); see
// CMakeLists.txt. Every text is read back through the wide API and converted
// by code page 936 in the test (automation.h, file_checks.h), so a GBK text
// the setup showed or stored as another code page's characters would not
// match: the window's title, page 0's title, a message box, the list of page
// 5, the files with Chinese names and the log's records, which must be the
// ones a 936 run leaves.
TEST(CodePage, InstallShowsAndStoresTheGbkTexts) {
  unregister_components();
  WizardDriver w("codepage");  // waits for the window by its GBK title
  const RunFolders f{w.dir() + "temp\\", w.dir() + "Pelmora 程序淺\\", w.dir() + "数据 禱库\\"};
  ASSERT_TRUE(platform::create_folder_path(f.temp));
  ASSERT_TRUE(w.start_program(automation::setup_exe_path(), temp_env(f), w.dir()));
  EXPECT_EQ(w.text(wizard::ids::kTitleLabel), "欢迎使用《OrvanePelmora》安装向导");
  fill_pages(w, f, false);
  run_worker(w);
  expect_close_refused(w, 5);  // the box's title and text

  std::vector<std::string> lines;
  std::vector<LogRecord> records;
  add_unpacking(f.program, f.database, &lines, &records);
  EXPECT_EQ(w.setup().list_items(wizard::ids::kCopyList), lines);

  run_components_page(w);
  ASSERT_TRUE(w.next());
  ASSERT_EQ(w.shown_page(), 7);
  ASSERT_TRUE(PostMessageW(w.setup().window(), WM_CLOSE, 0, 0));
  DWORD code = 99;
  ASSERT_TRUE(w.setup().wait_for_exit(&code, 30000));
  EXPECT_EQ(code, 0u);

  // Each file under its name as the archive's listing gives its GBK bytes,
  // made UTF-16 by code page 936 here; the Chinese ones among them too.
  size_t chinese = 0;
  for (const ListedEntry& e : program_entries()) {
    if (e.is_directory()) continue;
    const std::string path = installed_path(f.program, e.name);
    EXPECT_TRUE(nav_test::is_file(path)) << path;
    if (std::any_of(e.name.begin(), e.name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      ++chinese;
  }
  EXPECT_GT(chinese, 0u);
  EXPECT_EQ(log_records(f.program + "uninstall.log"), records);
}

// A folder typed with a character GBK cannot hold (Thai here) could not be
// named in the log: it is refused with page 2's own message and the setup
// goes back to page 2 with the typed text as it was; nothing is made. The
// text is put into the box as UTF-16, as typing or pasting would.
TEST(CodePage, AFolderWithACharacterGbkLacksIsRefusedWithThePagesMessage) {
  WizardDriver w("codepage_thai");
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.next_to(2));
  const std::wstring typed = automation::widen(w.dir()) + L"\u0E01\u0E02\\";
  HWND box_window = w.setup().control(wizard::ids::kProgramFolderEdit);
  ASSERT_NE(box_window, nullptr);
  SendMessageW(box_window, EM_SETSEL, 0, -1);
  SendMessageW(box_window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed.c_str()));
  ASSERT_TRUE(w.next());
  ASSERT_TRUE(w.type(wizard::ids::kDatabaseFolderEdit, w.dir() + "db\\"));
  ASSERT_TRUE(w.next());
  automation::MessageBoxInfo box;
  ASSERT_TRUE(w.post_next());
  ASSERT_TRUE(w.wait_for_box(&box));
  EXPECT_EQ(box.text, "对不起，您指定的程序安装路径不正确，请重新选择！");
  EXPECT_EQ(box.title, "信息：");
  ASSERT_TRUE(w.setup().answer(box));
  ASSERT_TRUE(wait_until([&] { return w.shown_page() == 2; }));
  wchar_t shown[MAX_PATH] = {};
  SendMessageW(box_window, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(shown));
  EXPECT_EQ(std::wstring(shown), typed);
  // Nothing made, no log, no work folder: the test's folder is as it was.
  EXPECT_EQ(automation::folder_entries(w.dir()), std::vector<std::string>{});
}

// Windows raises the rights before the first page instead of the setup
// failing half-way through Program Files, the registry and msiexec.
TEST(SetupProgram, CarriesAManifestAskingForAdministratorRights) {
  HMODULE image = LoadLibraryExA(automation::setup_exe_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(found, nullptr);
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(image, found)));
  const std::string manifest(bytes, SizeofResource(image, found));
  EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos);
  EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);  // Windows 10/11
  FreeLibrary(image);
}

}  // namespace
