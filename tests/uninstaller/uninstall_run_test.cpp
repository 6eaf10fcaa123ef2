// The real uninstaller run against installations laid out by the test: the
// uninstall log written by the setup's own writers, the registry entry by the
// setup's own writer, files given the archive's time as the extraction does.
// Each case checks what is left on the disk and in the registry.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "automation.h"
#include "file_checks.h"
#include "install/install_log.h"
#include "install/uninstall_entry.h"
#include "platform/files.h"
#include "platform/text_log.h"
#include "uninstall_log/table_engine.h"

namespace {

using file_checks::is_file;
using file_checks::is_folder;
using file_checks::list_tree;
using file_checks::read_file;

constexpr int kRunTimeoutMs = 120000;

// Polls cond every 50 ms for up to timeout_ms.
bool wait_until(const std::function<bool()>& cond, int timeout_ms = kRunTimeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (cond()) return true;
    if (static_cast<int>(GetTickCount() - start) >= timeout_ms) return false;
    Sleep(50);
  }
}

void write(const std::string& path, const std::string& content) {
  ASSERT_TRUE(platform::write_file(path, {content})) << path;
}

// The time every file of the demo archives carries: 2024-01-01 08:00 local.
void set_archive_time(const std::string& path) {
  SYSTEMTIME st = {2024, 1, 1, 1, 8, 0, 0, 0};
  FILETIME local, utc;
  SystemTimeToFileTime(&st, &local);
  LocalFileTimeToFileTime(&local, &utc);
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  EXPECT_TRUE(SetFileTime(h, &utc, &utc, &utc));
  CloseHandle(h);
}

// Every path below folder (folders end with a backslash), sorted.
std::vector<std::string> tree(const std::string& folder) {
  std::vector<std::string> out;
  list_tree(folder, &out);
  std::sort(out.begin(), out.end());
  return out;
}

void remove_tree(const std::string& folder) {
  for (const std::string& p : [&] { auto t = tree(folder); std::reverse(t.begin(), t.end()); return t; }()) {
    SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (p.back() == '\\') {
      RemoveDirectoryA(p.c_str());
    } else {
      DeleteFileA(p.c_str());
    }
  }
  RemoveDirectoryA(folder.c_str());
}

bool uninstall_key_exists() {
  HKEY h;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, install::kUninstallKey, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

constexpr char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";

// The strings of the pending renames Windows carries out at its next start:
// pairs of source and target, an empty target meaning a deletion.
std::vector<std::string> pending_renames() {
  std::vector<char> buf(1 << 20);
  DWORD size = static_cast<DWORD>(buf.size());
  std::vector<std::string> out;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr,
                   buf.data(), &size) != ERROR_SUCCESS)
    return out;
  // Pairs of strings, each ended by a zero byte; a pair with an empty source
  // is the list's end.
  std::vector<std::string> strings;
  for (size_t start = 0; start < size;) {
    const char* s = buf.data() + start;
    const size_t n = strnlen(s, size - start);
    strings.push_back(std::string(s, n));
    start += n + 1;
  }
  for (size_t i = 0; i + 1 < strings.size() && !strings[i].empty(); i += 2) {
    out.push_back(strings[i]);
    out.push_back(strings[i + 1]);
  }
  return out;
}

void set_pending_renames(const std::vector<std::string>& renames) {
  if (renames.empty()) {
    RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations");
    return;
  }
  std::string multi;
  for (const std::string& p : renames) multi += p + '\0';
  multi += '\0';
  RegSetKeyValueA(HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations", REG_MULTI_SZ, multi.data(),
                  static_cast<DWORD>(multi.size()));
}

// A folder link at link pointing to target. Windows: a directory symbolic
// link. Wine keeps links as links of the host's file system (its
// CreateSymbolicLink makes none), so there the host's ln makes one, started
// through Wine's start /unix.
bool make_folder_link(const std::string& link, const std::string& target) {
  using UnixName = char*(CDECL*)(const WCHAR*);
  const auto unix_name = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!unix_name) return CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) != FALSE;
  // Host names are UTF-8: the command line goes through the wide call.
  auto to_unix = [&](const std::string& path) {
    char* name = unix_name(automation::widen(path).c_str());
    std::wstring out;
    if (name) {
      wchar_t wide[2048];
      const int n = MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, 2048);
      if (n > 0) out.assign(wide, n - 1);
    }
    HeapFree(GetProcessHeap(), 0, name);
    return out;
  };
  wchar_t system[MAX_PATH] = L"";
  GetSystemDirectoryW(system, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(system) + L"\\start.exe\" /wait /unix /bin/ln -s \"" + to_unix(target) +
                      L"\" \"" + to_unix(link) + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // start /wait does not wait for a host program: wait for its link.
  return wait_until([&] { return is_folder(link); }, 30000);
}

// Whether a process named image_name whose parent is parent_pid runs.
bool has_child(DWORD parent_pid, const char* image_name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return true;  // not known: not gone
  bool found = false;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
    found = entry.th32ParentProcessID == parent_pid && _stricmp(entry.szExeFile, image_name) == 0;
  CloseHandle(snapshot);
  return found;
}

// An installation as the setup leaves it, laid out under a test folder:
// program folder with a blank and Chinese characters, the database folder
// inside it, shortcuts in folders of their own, the log and the entry.
class FakeInstall {
 public:
  FakeInstall() : dir_(automation::unique_temp_folder("uninst")), pending_before_(pending_renames()) {
    program = dir_ + "店 铺\\";
    database = program + "mysql\\";
    desktop = dir_ + "desk\\";
    start_menu = dir_ + "start\\";
    group = start_menu + "OrvanePelmora";
    outside = dir_ + "outside\\";
    temp = dir_ + "temp\\";
  }
  ~FakeInstall() {
    remove_tree(dir_);
    install::remove_uninstall_entry();
    set_pending_renames(pending_before_);  // the copies this test left are gone with its folder
  }

  std::string program, database, desktop, start_menu, group, outside, temp;

  // The unpacked entries in log order (folders end with a backslash).
  std::vector<std::string> entries() const {
    return {program + "Orvane_Uninstall.exe", program + "Pelmora.ini",    program + "Help\\",
            program + "Help\\topic001.htm",   program + "报表模板\\",     program + "报表模板\\销售日报.grf",
            database + "data\\",              database + "data\\pelmora\\", database + "data\\pelmora\\t_001.MYD",
            database + "data\\pelmora\\t_002.MYD", database + "my.ini"};
  }
  std::string desktop_link() const { return desktop + "\\Pelmora.lnk"; }

  // Lays out the files, the log (extra records appended after the setup's)
  // and the registry entry.
  void lay_out(const std::vector<std::pair<std::string, int>>& extra_records = {}) {
    for (const std::string& f : {program, database, desktop, start_menu, outside, temp})
      ASSERT_TRUE(platform::create_folder_path(f)) << f;
    install::create_uninstall_log(program);
    install::open_uninstall_log(program);
    for (const std::string& e : entries()) {
      if (e.back() == '\\') {
        ASSERT_TRUE(platform::create_folder_path(e)) << e;
      } else if (e == program + "Orvane_Uninstall.exe") {
        ASSERT_TRUE(CopyFileA(UNINSTALLER_EXE, e.c_str(), FALSE));
      } else {
        write(e, "archive content of " + e);
      }
      set_archive_time(e);
      uninstall_log::AddRecord({uninstall_log::RecordCount() + 1, e, install::kKindEntry});
    }
    ASSERT_TRUE(platform::create_directory(group));
    write(desktop_link(), "link");
    write(group + "\\Pelmora.lnk", "link");
    write(group + "\\卸载Pelmora.lnk", "link");
    uninstall_log::AddRecord({uninstall_log::RecordCount(), desktop_link(), install::kKindEntry});
    uninstall_log::AddRecord({uninstall_log::RecordCount(), group, install::kKindGroupFolder});
    uninstall_log::AddRecord({uninstall_log::RecordCount(), group + "\\Pelmora.lnk", install::kKindEntry});
    uninstall_log::AddRecord({uninstall_log::RecordCount(), group + "\\Pelmora.lnk", install::kKindEntry});
    uninstall_log::AddRecord({uninstall_log::RecordCount(), group + "\\卸载Pelmora.lnk", install::kKindEntry});
    for (const auto& [path, kind] : extra_records)
      uninstall_log::AddRecord({uninstall_log::RecordCount(), path, kind});
    install::close_uninstall_log();
    ASSERT_TRUE(install::put_uninstall_log_in_place(program));
    ASSERT_TRUE(install::write_uninstall_entry(program, database, {desktop_link(), "", group}));
  }

  // Runs exe (default: the uninstaller in the program folder) with
  // arguments and the test's temporary folder; its exit code, and once
  // complete is true waits for the temporary copy to finish its last steps.
  // The current folder is the test's folder unless cwd is given.
  DWORD run(const std::string& arguments, bool wait_for_copy, const std::string& exe = "",
            const std::string& cwd = "") {
    automation::SetupProcess p;
    const std::string program_file = exe.empty() ? program + "Orvane_Uninstall.exe" : exe;
    EXPECT_TRUE(p.start(program_file, {{"TEMP", temp}, {"TMP", temp}}, cwd.empty() ? dir_ : cwd, arguments))
        << program_file;
    DWORD code = 99;
    EXPECT_TRUE(p.wait_for_exit(&code, kRunTimeoutMs));
    if (wait_for_copy) {
      EXPECT_TRUE(wait_until([] { return !uninstall_key_exists(); }));
    }
    // The copy ends right after its last step; let it go before the checks.
    wait_for_copies_to_end(p.pid());
    return code;
  }

  // The copies the first process (first_pid) started have ended, and those
  // under temp can be deleted.
  void wait_for_copies_to_end(DWORD first_pid) {
    EXPECT_TRUE(wait_until([&] { return !has_child(first_pid, "Orvane_Uninstall.exe"); }));
    EXPECT_TRUE(wait_until([&] {
      for (const std::string& p : tree(temp)) {
        if (p.back() == '\\') continue;
        HANDLE h = CreateFileA(p.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
      }
      return true;
    }));
  }

  const std::string& dir() const { return dir_; }
  const std::vector<std::string>& pending_before() const { return pending_before_; }

 private:
  std::string dir_;
  std::vector<std::string> pending_before_;
};

TEST(Uninstaller, SilentRunRemovesTheInstallationButKeepsChangedData) {
  FakeInstall f;
  ASSERT_NO_FATAL_FAILURE(f.lay_out());
  // The shop used the database: one table changed, one table added.
  const std::string changed = f.database + "data\\pelmora\\t_002.MYD";
  const std::string added = f.database + "data\\pelmora\\t_003.MYD";
  Sleep(20);
  write(changed, "the shop's own data");
  write(added, "a new table");
  const std::string log = f.dir() + "卸载 日志.txt";
  EXPECT_EQ(f.run("/S \"/LOG=" + log + "\"", true), 0u);

  // Only the shop's data is left, with the folders that hold it.
  EXPECT_EQ(tree(f.program), (std::vector<std::string>{f.database, f.database + "data\\",
                                                       f.database + "data\\pelmora\\", changed, added}));
  EXPECT_EQ(read_file(changed), "the shop's own data");
  EXPECT_EQ(tree(f.desktop), std::vector<std::string>{});
  EXPECT_EQ(tree(f.start_menu), std::vector<std::string>{});
  EXPECT_FALSE(uninstall_key_exists());

  // The text log: UTF-8 with a byte-order mark, the run with its options
  // (the log's GBK name converted), the kept file named, the code.
  const std::string text = read_file(log);
  EXPECT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0);
  EXPECT_NE(text.find(platform::ansi_to_utf8("OrvanePelmora 卸载程序开始：" + f.program +
                                             "Orvane_Uninstall.exe /S /LOG=" + log + "\r\n")),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("t_002.MYD"), std::string::npos);
  EXPECT_NE(text.find("ODBC"), std::string::npos);
  EXPECT_NE(text.find(" 0\r\n"), std::string::npos) << text;

  // The uninstaller, still running as the first process when the copy
  // answered, was moved beside the copy and left to Windows' next start with
  // it (deleted at once when the first process had ended); nothing in the
  // program folder is named, so a reinstallation before the restart keeps
  // its files. The copy and its folder follow. Files first, then the folder,
  // each with an empty target.
  const std::vector<std::string> copies = tree(f.temp);
  ASSERT_EQ(copies.size(), 2u);  // the private folder and the copy in it
  const std::vector<std::string> pending = pending_renames();
  ASSERT_EQ(pending.size(), f.pending_before().size() + 6) << ::testing::PrintToString(pending);
  const std::vector<std::string> added_renames(pending.end() - 6, pending.end());
  EXPECT_EQ(added_renames, (std::vector<std::string>{"\\??\\" + copies[0] + "Orvane_Uninstall.first", "",
                                                     "\\??\\" + copies[1], "",
                                                     "\\??\\" + copies[0].substr(0, copies[0].size() - 1), ""}));
}

// A failed OS call reaches the run's log with its cause: here the temporary
// folder is gone, so the private folder for the copy cannot be made. Nothing
// of the installation is touched.
TEST(Uninstaller, TheLogNamesTheOsCallThatStoppedTheRun) {
  FakeInstall f;
  ASSERT_NO_FATAL_FAILURE(f.lay_out());
  ASSERT_TRUE(RemoveDirectoryA(f.temp.c_str()));
  const std::string log = f.dir() + "日志.txt";
  EXPECT_EQ(f.run("/S \"/LOG=" + log + "\"", false), 6u);  // kExitCannotStart
  const std::string text = read_file(log);
  const size_t traced = text.find(platform::ansi_to_utf8("CreateDirectoryW 失败：" + f.temp + "ou"));
  ASSERT_NE(traced, std::string::npos) << text;
  EXPECT_NE(text.find(platform::ansi_to_utf8("系统错误 " + std::to_string(ERROR_PATH_NOT_FOUND)), traced),
            std::string::npos)
      << text;
  // Before the line that says what it stopped.
  EXPECT_LT(traced, text.find(platform::ansi_to_utf8("退出代码 6")));
  EXPECT_TRUE(is_file(f.program + "Orvane_Uninstall.exe"));
  EXPECT_TRUE(is_file(f.program + "Pelmora.ini"));
  EXPECT_TRUE(uninstall_key_exists());
  ASSERT_TRUE(CreateDirectoryA(f.temp.c_str(), nullptr));
}

TEST(Uninstaller, NothingChangedLeavesNothingBehind) {
  FakeInstall f;
  ASSERT_NO_FATAL_FAILURE(f.lay_out());
  EXPECT_EQ(f.run("/S", true), 0u);
  EXPECT_FALSE(is_folder(f.program));
  EXPECT_EQ(tree(f.desktop), std::vector<std::string>{});
  EXPECT_EQ(tree(f.start_menu), std::vector<std::string>{});
  EXPECT_FALSE(uninstall_key_exists());
}

// A log edited by an ordinary user to name paths outside the installation,
// also through a link inside the program folder: nothing there goes.
TEST(Uninstaller, CraftedLogDeletesNothingOutsideTheInstallation) {
  FakeInstall f;
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string system_victim = std::string(windows) + "\\system32\\orvane_victim.txt";
  const std::string victim = f.outside + "victim.txt";
  const std::string through_link = f.program + "link\\victim2.txt";
  const std::vector<std::pair<std::string, int>> crafted = {
      {victim, 0},
      {f.outside, 0},
      {f.outside + "sub\\", 0},
      {f.program + "..\\outside\\victim.txt", 0},
      {system_victim, 0},
      {f.outside + "sub", 1},
      {f.desktop + "own.docx", 0},
      {through_link, 0},
      {f.program + "link\\", 0},
  };
  ASSERT_NO_FATAL_FAILURE(f.lay_out(crafted));
  write(victim, "not the shop's");
  write(f.outside + "victim2.txt", "not the shop's either");
  ASSERT_TRUE(platform::create_directory(f.outside + "sub"));
  write(f.desktop + "own.docx", "the user's");
  write(system_victim, "system");
  // A folder link inside the program folder that points outside, given the
  // archive's time so only the link can stop its removal.
  const std::string link = f.program + "link";
  ASSERT_TRUE(make_folder_link(link, f.outside));
  ASSERT_TRUE(is_file(through_link)) << ::testing::PrintToString(tree(f.program));
  set_archive_time(f.outside + "victim2.txt");
  ASSERT_TRUE(install::write_uninstall_entry(f.program, f.database, {f.desktop_link(), "", f.group}));
  const std::vector<std::string> outside_before = tree(f.outside);

  EXPECT_EQ(f.run("/S", true), 0u);

  EXPECT_EQ(tree(f.outside), outside_before);
  EXPECT_EQ(read_file(victim), "not the shop's");
  EXPECT_EQ(read_file(system_victim), "system");
  EXPECT_EQ(read_file(f.desktop + "own.docx"), "the user's");
  // Everything of the installation went. The link is removed as a link on
  // Windows; Wine cannot delete a host link through a handle and leaves it.
  if (is_folder(f.program)) {
    EXPECT_EQ(automation::folder_entries(f.program), std::vector<std::string>{"link"});
  }
  EXPECT_FALSE(uninstall_key_exists());
  DeleteFileA(system_victim.c_str());
}

// Refusals: whatever is wrong, nothing on the disk or in the registry changes.
TEST(Uninstaller, MissingOrDamagedLogNoEntryOrFaultyCommandLineTouchesNothing) {
  struct Case {
    const char* name;
    std::function<void(FakeInstall&)> spoil;
    DWORD code;
    const char* arguments = "/S";
  } cases[] = {
      {"no log", [](FakeInstall& f) { DeleteFileA((f.program + "uninstall.log").c_str()); }, 3},
      {"text file", [](FakeInstall& f) { write(f.program + "uninstall.log", "C:\\Windows\r\n"); }, 3},
      {"cut short",
       [](FakeInstall& f) {
         const std::string bytes = read_file(f.program + "uninstall.log");
         write(f.program + "uninstall.log", bytes.substr(0, bytes.size() - 600));
       },
       3},
      {"first record another folder",
       [](FakeInstall& f) {
         install::create_uninstall_log(f.outside);
         install::put_uninstall_log_in_place(f.outside);
         CopyFileA((f.outside + "uninstall.log").c_str(), (f.program + "uninstall.log").c_str(), FALSE);
         DeleteFileA((f.outside + "uninstall.log").c_str());
       },
       3},
      {"no registry entry", [](FakeInstall&) { install::remove_uninstall_entry(); }, 4},
      {"entry names another folder",
       [](FakeInstall& f) { install::write_uninstall_entry(f.outside, f.outside, {}); }, 4},
      // A faulty command line, with the installation intact.
      {"unknown option", [](FakeInstall&) {}, 2, "/S /D=C:\\"},
      {"log without a file", [](FakeInstall&) {}, 2, "-s /LOG="},
      {"not an option", [](FakeInstall&) {}, 2, "/S uninstall.log"},
      {"handoff without handles", [](FakeInstall&) {}, 2, "/S /HANDOFF=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeInstall f;
    ASSERT_NO_FATAL_FAILURE(f.lay_out());
    c.spoil(f);
    const bool had_key = uninstall_key_exists();
    const std::vector<std::string> before = tree(f.dir());
    EXPECT_EQ(f.run(c.arguments, false), c.code);
    std::vector<std::string> after = tree(f.dir());
    after.erase(std::remove_if(after.begin(), after.end(),
                               [&](const std::string& p) { return p.compare(0, f.temp.size(), f.temp) == 0 && p != f.temp; }),
                after.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(tree(f.temp), std::vector<std::string>{}) << "no copy is made before the checks pass";
    EXPECT_EQ(uninstall_key_exists(), had_key);
  }
}

// A /LOG= path another user could redirect (through a folder that is a
// link, relative, a device, a network path, a hard-linked file) or that
// cannot be made ends the run with code 2 before anything is touched and
// leaves no file; the file where a link points keeps what it holds.
TEST(Uninstaller, ALogPathThatCouldBeRedirectedIsRefused) {
  FakeInstall f;
  ASSERT_NO_FATAL_FAILURE(f.lay_out());
  write(f.outside + "u.log", "not a log");
  ASSERT_TRUE(make_folder_link(f.dir() + "logs", f.outside));
  // And what only opening the file tells: a hard-linked file, a folder that
  // is not there; and a network path, where the server follows links.
  write(f.dir() + "theirs.txt", "keep me");
  ASSERT_TRUE(CreateHardLinkA((f.dir() + "linked.log").c_str(), (f.dir() + "theirs.txt").c_str(), nullptr));
  const std::vector<std::string> before = tree(f.dir());
  for (const std::string& log : {f.dir() + "logs\\u.log", std::string("u.log"), std::string("\\\\.\\pipe\\u"),
                                 f.dir() + "linked.log", f.dir() + "missing\\u.log",
                                 std::string("\\\\localhost\\C$\\u.log")}) {
    SCOPED_TRACE(log);
    EXPECT_EQ(f.run("/S \"/LOG=" + log + "\"", false), 2u);
    EXPECT_EQ(read_file(f.outside + "u.log"), "not a log");
    EXPECT_EQ(read_file(f.dir() + "theirs.txt"), "keep me");
    EXPECT_EQ(tree(f.dir()), before);
    EXPECT_TRUE(uninstall_key_exists());
  }
}

// A run that cannot remove everything keeps the log, itself and the entry
// and says so with its exit code; the second run finishes the job; a third
// one, with nothing installed any more, changes nothing.
TEST(Uninstaller, RunningAgainIsHarmless) {
  FakeInstall f;
  ASSERT_NO_FATAL_FAILURE(f.lay_out());
  const std::string spare = f.dir() + "spare_uninstall.exe";
  ASSERT_TRUE(CopyFileA(UNINSTALLER_EXE, spare.c_str(), FALSE));
  const std::string busy = f.program + "Pelmora.ini";
  HANDLE open_by_shop = CreateFileA(busy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(open_by_shop, INVALID_HANDLE_VALUE);
  EXPECT_EQ(f.run("/S", false), 1u);
  CloseHandle(open_by_shop);
  EXPECT_TRUE(is_file(busy));
  EXPECT_TRUE(is_file(f.program + "uninstall.log"));
  EXPECT_TRUE(is_file(f.program + "Orvane_Uninstall.exe"));
  EXPECT_TRUE(uninstall_key_exists());
  EXPECT_FALSE(is_file(f.program + "Help\\topic001.htm"));

  EXPECT_EQ(f.run("/S", true), 0u);
  EXPECT_FALSE(is_folder(f.program));

  const std::vector<std::string> before = tree(f.dir());
  EXPECT_EQ(f.run("/S", false, spare), 4u);
  EXPECT_EQ(tree(f.dir()), before);
}

TEST(Uninstaller, AsksOnceAndShowsWhatWasKept) {
  FakeInstall f;
  ASSERT_NO_FATAL_FAILURE(f.lay_out());
  const std::string changed = f.database + "my.ini";
  write(changed, "port=3307");

  // No: nothing happens.
  {
    automation::SetupProcess p;
    ASSERT_TRUE(p.start(f.program + "Orvane_Uninstall.exe", {{"TEMP", f.temp}, {"TMP", f.temp}}, f.dir()));
    automation::MessageBoxInfo box;
    ASSERT_TRUE(p.wait_for_message_box(&box));
    EXPECT_EQ(box.title, "Pelmora卸载程序");
    EXPECT_NE(box.text.find("确定要从这台电脑上移除"), std::string::npos) << box.text;
    const std::vector<std::string> before = tree(f.dir());
    ASSERT_TRUE(p.answer(box, IDNO));
    DWORD code = 99;
    ASSERT_TRUE(p.wait_for_exit(&code));
    EXPECT_EQ(code, 5u);
    EXPECT_EQ(tree(f.dir()), before);
  }
  // Yes: one question, then the closing text naming the kept file.
  automation::SetupProcess p;
  ASSERT_TRUE(p.start(f.program + "Orvane_Uninstall.exe", {{"TEMP", f.temp}, {"TMP", f.temp}}, f.dir()));
  automation::MessageBoxInfo box;
  ASSERT_TRUE(p.wait_for_message_box(&box));
  ASSERT_TRUE(p.answer(box, IDYES));
  ASSERT_TRUE(wait_until([&] { return p.wait_for_message_box(&box, 100) && box.text.find("已从") != std::string::npos; }))
      << box.text;
  EXPECT_NE(box.text.find("my.ini"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("ODBC 数据库驱动程序仍保留"), std::string::npos) << box.text;
  // The text is true while it is up: the uninstaller (still running) has
  // left the program folder, and the entry is gone.
  EXPECT_FALSE(is_file(f.program + "Orvane_Uninstall.exe"));
  EXPECT_FALSE(uninstall_key_exists());
  ASSERT_TRUE(p.answer(box));
  DWORD code = 99;
  ASSERT_TRUE(p.wait_for_exit(&code));
  EXPECT_EQ(code, 0u);
  ASSERT_TRUE(wait_until([] { return !uninstall_key_exists(); }));
  f.wait_for_copies_to_end(p.pid());
  EXPECT_EQ(tree(f.program), (std::vector<std::string>{f.database, changed}));
}

// The uninstaller's own file held open by another program without delete
// sharing (as a virus scanner does): the entry goes only when the file is
// gone or left to Windows' next start, and the code says which; never 0 with
// the entry gone and the file staying for good.
TEST(Uninstaller, OwnFileHeldOpenIsGoneScheduledOrReported) {
  FakeInstall f;
  ASSERT_NO_FATAL_FAILURE(f.lay_out());
  const std::string own = f.program + "Orvane_Uninstall.exe";
  const std::string log = f.dir() + "日志.txt";
  HANDLE scanner = CreateFileA(own.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
  const DWORD code = f.run("/S \"/LOG=" + log + "\"", false);
  CloseHandle(scanner);
  bool scheduled = false;
  const std::vector<std::string> pending = pending_renames();
  for (size_t i = f.pending_before().size(); i + 1 < pending.size(); i += 2)
    scheduled = scheduled || (_stricmp(pending[i].c_str(), ("\\??\\" + own).c_str()) == 0 && pending[i + 1].empty());
  const std::string text = read_file(log);
  if (uninstall_key_exists()) {
    // Kept for a second run, which finds it all as it was.
    EXPECT_EQ(code, 1u) << text;
    EXPECT_TRUE(is_file(own));
    EXPECT_TRUE(is_file(f.program + "uninstall.log"));
  } else {
    EXPECT_EQ(code, 0u) << text;
    EXPECT_TRUE(!is_file(own) || scheduled) << ::testing::PrintToString(pending);
  }
  if (is_file(own)) {
    // The log says what stays, after its last attempt.
    EXPECT_NE(text.find(platform::ansi_to_utf8(own)), std::string::npos) << text;
  }
}

// Started with the program folder as its current folder, as a double-click
// in Explorer does: the temporary copy runs in its own folder, so the program
// folder goes too.
TEST(Uninstaller, StartedInTheProgramFolderStillRemovesIt) {
  FakeInstall f;
  ASSERT_NO_FATAL_FAILURE(f.lay_out());
  EXPECT_EQ(f.run("/S", true, "", f.program), 0u);
  EXPECT_FALSE(is_folder(f.program)) << ::testing::PrintToString(tree(f.program));
  EXPECT_FALSE(uninstall_key_exists());
}

// Ends every process named image_name whose parent is parent_pid; their ids.
std::vector<DWORD> end_children(DWORD parent_pid, const char* image_name) {
  std::vector<DWORD> ended;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ended;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parent_pid || _stricmp(entry.szExeFile, image_name) != 0) continue;
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (!h) continue;
    if (TerminateProcess(h, 9)) {
      WaitForSingleObject(h, kRunTimeoutMs);
      ended.push_back(entry.th32ProcessID);
    }
    CloseHandle(h);
  }
  CloseHandle(snapshot);
  return ended;
}

// The temporary copy ended from outside in the middle of its work (a
// deployment tool's time-out, an antivirus): the run's state is unknown, so
// the code is 1, not "not started, nothing touched"; the copy's log lines
// stay and the first process adds its own after them.
TEST(Uninstaller, ACopyEndedWithoutAnswerIsNotReportedAsNothingTouched) {
  FakeInstall f;
  ASSERT_NO_FATAL_FAILURE(f.lay_out());
  // Unregistered first (in reverse order): the copy stops in regsvr32 there.
  ASSERT_TRUE(CopyFileA(STALLING_COMPONENT, (f.program + "ReportX.ocx").c_str(), FALSE));
  HANDLE unregistering = CreateEventA(nullptr, TRUE, FALSE, "OrvaneUninstallTest-Unregistering");
  ASSERT_NE(unregistering, nullptr);
  const std::string log = f.dir() + "日志.txt";
  automation::SetupProcess first;
  ASSERT_TRUE(first.start(f.program + "Orvane_Uninstall.exe", {{"TEMP", f.temp}, {"TMP", f.temp}}, f.dir(),
                          "/S \"/LOG=" + log + "\""));
  ASSERT_EQ(WaitForSingleObject(unregistering, kRunTimeoutMs), WAIT_OBJECT_0);
  CloseHandle(unregistering);
  // The copy is the first process's child, regsvr32 the copy's.
  std::vector<DWORD> copies;
  ASSERT_TRUE(wait_until([&] {
    copies = end_children(first.pid(), "Orvane_Uninstall.exe");
    return !copies.empty();
  }));
  for (DWORD copy : copies) end_children(copy, "regsvr32.exe");
  DWORD code = 99;
  ASSERT_TRUE(first.wait_for_exit(&code, kRunTimeoutMs));
  EXPECT_EQ(code, 1u);
  EXPECT_TRUE(uninstall_key_exists());
  EXPECT_TRUE(is_file(f.program + "Orvane_Uninstall.exe"));

  // One log, made once: the copy's lines, then the first process's.
  const std::string text = read_file(log);
  EXPECT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0);
  EXPECT_EQ(text.find("\xEF\xBB\xBF", 3), std::string::npos);
  const size_t copy_line = text.find(platform::ansi_to_utf8("临时副本："));
  ASSERT_NE(copy_line, std::string::npos) << text;
  const size_t no_answer = text.find(platform::ansi_to_utf8("没有报告结果"));
  EXPECT_NE(no_answer, std::string::npos) << text;
  EXPECT_LT(copy_line, no_answer);
  EXPECT_EQ(text.find(platform::ansi_to_utf8("没有删除任何文件")), std::string::npos) << text;
  EXPECT_NE(text.rfind(platform::ansi_to_utf8("退出代码 1\r\n")), std::string::npos) << text;
  EXPECT_EQ(text.size() - text.rfind(platform::ansi_to_utf8("退出代码 1\r\n")),
            platform::ansi_to_utf8("退出代码 1\r\n").size())
      << "the code is the last line: " << text;
}

}  // namespace
