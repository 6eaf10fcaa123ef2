// Page 6's actions on the machine: the ticked shortcuts and their log records,
// and the components registered by the system's own regsvr32.
#include <windows.h>

#include "install/install_log.h"
#include "install/make_folder_path.h"
#include "payloads/demo/com_clsids.h"
#include "platform/shell.h"
#include "test_support.h"

using namespace test_support;

namespace {

// The program folder of page 5: made, with the log's first record in it.
std::string prepared_program_folder(const std::string& name) {
  const std::string folder = fresh_folder(name) + "app folder\\";
  EXPECT_TRUE(install::MakeFolderPath(folder));
  install::create_uninstall_log(folder);
  return folder;
}

TEST(Shortcuts, AllThreeTickedMakeEveryShortcutAndEightRecords) {
  ComScope com;
  const std::string app = prepared_program_folder("shortcuts_all");
  const ShortcutPaths links = shortcut_paths();
  // None left by an earlier run: each one checked below is this run's.
  for (const std::string& link :
       {links.desktop, links.programs, links.group_program, links.group_uninstall, links.group_help}) {
    DeleteFileA(link.c_str());
    ASSERT_FALSE(platform::file_exists(link)) << link;
  }
  RecordingView view;
  install::create_shortcuts(app, {true, true, true}, view);

  EXPECT_EQ(view.lines, (std::vector<std::string>{"-- 创建桌面快捷方式完毕", "-- 创建开始菜单快捷方式完毕",
                                                  "-- 创建程序组菜单快捷方式完毕。", "-- 创建程序组菜单快捷方式完毕。",
                                                  "-- 创建使用快捷方式完毕。"}));
  // Page-6 ids are the record count before each append: the first repeats
  // the id of the record before it.
  EXPECT_EQ(log_records(install::new_uninstall_log_path(app)),
            (std::vector<LogRecord>{{1, app, 5},
                                    {1, links.desktop, 0},
                                    {2, links.programs, 0},
                                    {3, links.group, 1},
                                    {4, links.group_program, 0},
                                    {5, links.group_program, 0},
                                    {6, links.group_uninstall, 0},
                                    {7, links.group_uninstall, 0},
                                    {8, links.group_help, 0}}));

  EXPECT_STRCASEEQ(shortcut_target(links.desktop).c_str(), (app + "Pelmora_System.exe").c_str());
  EXPECT_STRCASEEQ(shortcut_target(links.programs).c_str(), (app + "Pelmora_System.exe").c_str());
  EXPECT_STRCASEEQ(shortcut_target(links.group_program).c_str(), (app + "Pelmora_System.exe").c_str());
  EXPECT_STRCASEEQ(shortcut_target(links.group_uninstall).c_str(), (app + "Orvane_Uninstall.exe").c_str());
  // This run's help shortcut (none was left before it): it starts the
  // Windows folder's explorer.exe, a program that is there, with the maker's
  // address, which explorer opens with the user's browser.
  const ShortcutFields help = shortcut_fields(links.group_help);
  EXPECT_STRCASEEQ(help.target.c_str(), explorer_in_windows_folder().c_str());
  EXPECT_NE(GetFileAttributesA(help.target.c_str()), INVALID_FILE_ATTRIBUTES) << help.target;
  EXPECT_EQ(help.arguments, "https://www.orvane.example/pelmora/help/");
  EXPECT_EQ(help.description, "在线使用帮助");
  EXPECT_EQ(help.working_folder, "");
}

TEST(Shortcuts, NoneTickedAddsNoLineAndNoRecord) {
  ComScope com;
  const std::string app = prepared_program_folder("shortcuts_none");
  RecordingView view;
  install::create_shortcuts(app, {false, false, false}, view);
  EXPECT_TRUE(view.lines.empty());
  EXPECT_EQ(log_records(install::new_uninstall_log_path(app)), (std::vector<LogRecord>{{1, app, 5}}));
}

// The user's Desktop redirected, for one test, to a folder that does not
// exist (as a desktop redirected to a share out of reach, or SYSTEM's, which
// is never made): the system then names no desktop folder at all.
class DesktopRedirectedAway {
 public:
  DesktopRedirectedAway() {
    RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 0,
                  KEY_QUERY_VALUE | KEY_SET_VALUE, &key_);
    DWORD size = sizeof old_;
    had_ = RegQueryValueExA(key_, "Desktop", nullptr, &type_, reinterpret_cast<BYTE*>(old_), &size) == ERROR_SUCCESS;
    old_size_ = size;
    const char away[] = "C:\\no such share\\Desktop";
    RegSetValueExA(key_, "Desktop", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(away), sizeof away);
  }
  ~DesktopRedirectedAway() {
    if (had_) RegSetValueExA(key_, "Desktop", 0, type_, reinterpret_cast<const BYTE*>(old_), old_size_);
    else RegDeleteValueA(key_, "Desktop");
    RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
  char old_[1024] = {};
  DWORD type_ = REG_EXPAND_SZ, old_size_ = 0;
  bool had_ = false;
};

// A special folder the system does not name is a failure of that shortcut:
// nothing made (never "\Pelmora.lnk" at the drive's root), nothing recorded,
// the failure noted and the result false; the others are made as usual.
TEST(Shortcuts, AMissingDesktopFolderFailsThatShortcutAndRecordsNothing) {
  struct FailureView : RecordingView {
    std::vector<std::string> failures;
    void note_failure(const std::string& what, uint32_t) override { failures.push_back(what); }
  };
  ComScope com;
  const std::string app = prepared_program_folder("shortcuts_no_desktop");
  const ShortcutPaths links = shortcut_paths();
  DeleteFileA(links.programs.c_str());
  DeleteFileA("\\Pelmora.lnk");
  FailureView view;
  bool all_made = true;
  install::ShortcutsMade made;
  {
    DesktopRedirectedAway away;
    ASSERT_EQ(platform::get_special_folder(platform::kFolderDesktop), "");
    made = install::create_shortcuts(app, {true, true, false}, view, &all_made);
  }
  EXPECT_FALSE(all_made);
  EXPECT_EQ(view.failures, std::vector<std::string>{"找不到桌面文件夹，快捷方式未创建"});
  EXPECT_EQ(made.desktop_link, "");
  EXPECT_FALSE(platform::file_exists("\\Pelmora.lnk")) << "a shortcut at the drive's root";
  DeleteFileA("\\Pelmora.lnk");
  EXPECT_EQ(view.lines, std::vector<std::string>{"-- 创建开始菜单快捷方式完毕"});
  EXPECT_EQ(log_records(install::new_uninstall_log_path(app)),
            (std::vector<LogRecord>{{1, app, 5}, {1, links.programs, 0}}));
  EXPECT_TRUE(platform::file_exists(links.programs));
}

// Copies a file, failing the test when it cannot.
void copy(const std::string& from, const std::string& to) {
  ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from << " -> " << to;
}

std::string own_folder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string s = path;
  return s.substr(0, s.find_last_of('\\') + 1);
}

TEST(Registration, RegistersTheFourComponentsWithTheSystemRegsvr32Only) {
  const std::string root = fresh_folder("registration");
  // Blanks, Chinese and a %...% in the folder: it must reach regsvr32 as typed.
  const std::string app = root + "组件 %PATH% folder\\";
  ASSERT_TRUE(install::MakeFolderPath(app));
  for (const DemoComServer& com : kDemoComServers) {
    copy(std::string(DEMO_BIN_DIR) + "/" + com.file_name, app + com.file_name);
    RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + com.clsid).c_str());
  }

  // Impostors in the current folder and next to the running program.
  const std::string planted = root + "planted\\";
  ASSERT_TRUE(install::MakeFolderPath(planted));
  const char* tools[] = {"regsvr32.exe", "cmd.exe"};
  for (const char* tool : tools) {
    copy(PLANTED_TOOL, planted + tool);
    copy(PLANTED_TOOL, own_folder() + tool);
  }
  SetEnvironmentVariableA("PLANTED_MARKER_DIR", root.c_str());
  char previous[MAX_PATH];
  GetCurrentDirectoryA(sizeof previous, previous);
  SetCurrentDirectoryA(planted.c_str());

  RecordingView view;
  EXPECT_TRUE(install::register_components(app, view));

  SetCurrentDirectoryA(previous);
  for (const char* tool : tools) DeleteFileA((own_folder() + tool).c_str());

  EXPECT_EQ(view.lines, std::vector<std::string>{"-- 注册系统组件完毕。"});
  for (const DemoComServer& com : kDemoComServers) {
    const std::string server =
        registry_text(HKEY_CLASSES_ROOT, std::string("CLSID\\") + com.clsid + "\\InprocServer32", nullptr);
    EXPECT_STRCASEEQ(server.c_str(), (app + com.file_name).c_str()) << com.file_name;
  }
  for (const char* tool : tools) {
    EXPECT_FALSE(platform::file_exists(root + "ran-" + tool + ".txt")) << tool << " was run";
  }
}

// A component that does not register (here its file is missing, so regsvr32
// ends with an error code) is named as a failure and the result says so; the
// unattended run ends with 8 on it.
TEST(Registration, AComponentThatDoesNotRegisterIsNamed) {
  struct FailureView : RecordingView {
    std::vector<std::string> failures;
    void note_failure(const std::string& what, uint32_t) override { failures.push_back(what); }
  };
  const std::string app = fresh_folder("registration_missing") + "app\\";
  ASSERT_TRUE(install::MakeFolderPath(app));
  for (const DemoComServer& com : kDemoComServers)
    if (std::string(com.file_name) != "gregn50.dll")
      copy(std::string(DEMO_BIN_DIR) + "/" + com.file_name, app + com.file_name);
  FailureView view;
  EXPECT_FALSE(install::register_components(app, view));
  EXPECT_EQ(view.failures, std::vector<std::string>{"组件未注册：gregn50.dll"});
  EXPECT_EQ(view.lines, std::vector<std::string>{"-- 注册系统组件完毕。"});
}

}  // namespace
