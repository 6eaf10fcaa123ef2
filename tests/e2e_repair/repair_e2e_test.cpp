// A second run of the real setup over a working installation: what the shop
// changed stays, what is missing or unchanged is put in anew; nothing starts
// while a program runs from the installation's folders; the setup and the
// uninstaller never run together.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "file_checks.h"
#include "machine_checks.h"
#include "platform/files.h"
#include "second_run.h"
#include "tests/platform/scratch.h"
#include "wizard_driver.h"

namespace {

using file_checks::is_file;
using file_checks::list_tree;
using file_checks::read_file;
using nav_test::wait_until;
using nav_test::WizardDriver;
using second_run::key_exists;
using second_run::log_digest;
using second_run::kUninstallKey;
using second_run::run;
using second_run::write_bytes;

constexpr char kKeptPrefix[] = "保留已修改的文件：";
constexpr char kRunningPrefix[] = "正在运行的程序：";

// The entry's list of the times the setup left.
std::vector<uint64_t> entry_file_times() {
  std::string bytes(1 << 20, '\0');
  DWORD size = static_cast<DWORD>(bytes.size());
  if (RegGetValueA(HKEY_LOCAL_MACHINE, kUninstallKey, "FileTimes", RRF_RT_REG_BINARY, nullptr, &bytes[0], &size) !=
      ERROR_SUCCESS)
    return {};
  std::vector<uint64_t> times;
  for (DWORD i = 0; i + 8 <= size; i += 8) {
    uint64_t t = 0;
    for (int b = 7; b >= 0; --b) t = (t << 8) | static_cast<unsigned char>(bytes[i + b]);
    times.push_back(t);
  }
  return times;
}

uint64_t last_write(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// Every entry below folder with its size and last-write time: what "touched
// nothing" is checked against.
std::map<std::string, std::pair<uint64_t, uint64_t>> file_facts(const std::string& folder) {
  std::vector<std::string> paths;
  list_tree(folder, &paths);
  std::map<std::string, std::pair<uint64_t, uint64_t>> facts;
  for (const std::string& p : paths) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(p.c_str(), GetFileExInfoStandard, &data)) continue;
    const bool folder_entry = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts[p] = {folder_entry ? 0 : (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                folder_entry ? 0 : last_write(p)};
  }
  return facts;
}

// A /LOG= file's lines in GBK, without the byte-order mark and the times.
std::vector<std::string> log_lines(const std::string& path) {
  const std::string bytes = read_file(path);
  std::vector<std::string> lines;
  if (bytes.size() < 3) return lines;
  size_t start = 3;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    if (end - start >= 25) lines.push_back(file_checks::gbk_from_utf8(bytes.substr(start + 25, end - start - 25)));
  return lines;
}

// The lines that start with prefix, the prefix taken off.
std::vector<std::string> lines_after(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l.substr(prefix.size()));
  std::sort(out.begin(), out.end());
  return out;
}

bool same_path(const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) == 0; }

std::string entry_text(const char* name) {
  char value[4096] = "";
  DWORD size = sizeof value;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return "<none>";
  return value;
}

int64_t entry_number(const char* name) {
  DWORD value = 0, size = sizeof value;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, kUninstallKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
    return -1;
  return value;
}

bool folder_exists(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The 8.3 spelling Windows gives an existing path.
std::string short_spelling(const std::string& path) {
  char buffer[MAX_PATH] = "";
  const DWORD n = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(buffer, n) : std::string();
}

bool has_line_containing(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The unattended setup into program (database folder: its mysql\), no
// shortcuts, with a log.
DWORD silent_setup(const std::string& exe, const std::string& program, const std::string& log,
                   const std::string& temp) {
  EXPECT_EQ(program.find(' '), std::string::npos) << "the folder is passed unquoted";
  return run(exe, "/S /D=" + program + " /SHORTCUTS=none /LOG=" + log, temp);
}

// Each test installs into its own folder with no entry left by another.
class SecondRun : public ::testing::Test {
 protected:
  SecondRun() : w_("repair") {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
    program_ = w_.dir() + "Shop\\";
    data_ = program_ + "mysql\\";
  }
  ~SecondRun() override {
    if (resident_) {
      TerminateProcess(resident_, 0);
      WaitForSingleObject(resident_, 10000);
      CloseHandle(resident_);
    }
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
  }

  // Starts the stand-in database server from the database folder's bin\.
  void start_resident(const std::string& path) {
    ASSERT_TRUE(CopyFileA(RESIDENT_PROGRAM, path.c_str(), FALSE));
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    std::string line = "\"" + path + "\"";
    ASSERT_TRUE(CreateProcessA(path.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    resident_ = pi.hProcess;
  }

  void end_resident() {
    TerminateProcess(resident_, 0);
    WaitForSingleObject(resident_, 10000);
    CloseHandle(resident_);
    resident_ = nullptr;
  }

  std::string uninstaller() const { return program_ + "Orvane_Uninstall.exe"; }

  machine_checks::ComScope com_;
  WizardDriver w_;
  std::string program_, data_;
  HANDLE resident_ = nullptr;
};

// A repair keeps the shop's changed database table and program settings byte
// for byte and restores a deleted program file; the kept files' times stay
// out of the entry, so the uninstaller keeps them too. An upgrade then
// replaces a file the shop never changed.
TEST_F(SecondRun, RepairKeepsChangedFilesRestoresMissingOnesAndAnUpgradeReplacesUnchangedOnes) {
  const std::string temp = w_.dir();
  ASSERT_EQ(silent_setup(automation::setup_exe_path(), program_, w_.dir() + "install.log", temp), 0u) << log_digest(w_.dir() + "install.log");

  const std::string table = data_ + "data\\pelmora\\t_001.MYD";
  const std::string settings = program_ + "Pelmora.ini";
  const std::string program_file = program_ + "Pelmora_System.exe";
  const std::string licence = program_ + "License.txt";
  ASSERT_TRUE(is_file(table));
  const std::string table_seed = read_file(table);
  const std::string program_bytes = read_file(program_file);
  const std::string licence_v1 = read_file(licence);
  const std::string sales = std::string("sales of the day\r\n") + std::string(40000, '\x5A');
  ASSERT_TRUE(write_bytes(table, sales));
  ASSERT_TRUE(write_bytes(settings, "[shop]\r\nprinter=front\r\n"));
  ASSERT_TRUE(DeleteFileA(program_file.c_str()));

  const std::string repair_log = w_.dir() + "repair.log";
  ASSERT_EQ(silent_setup(automation::setup_exe_path(), program_, repair_log, temp), 0u) << log_digest(repair_log);
  // (Compared as flags: the files are too long to print.)
  EXPECT_TRUE(read_file(table) == sales) << "the shop's table was replaced";
  EXPECT_TRUE(read_file(table) != table_seed);
  EXPECT_TRUE(read_file(settings) == "[shop]\r\nprinter=front\r\n") << "the shop's settings were replaced";
  EXPECT_TRUE(read_file(program_file) == program_bytes)
      << "the deleted program file was not restored (" << (is_file(program_file) ? "different bytes" : "missing")
      << ")" << log_digest(repair_log);
  EXPECT_TRUE(read_file(licence) == licence_v1);
  const std::vector<std::string> kept = lines_after(log_lines(repair_log), kKeptPrefix);
  ASSERT_EQ(kept.size(), 2u) << "kept: " << ::testing::PrintToString(kept);
  EXPECT_TRUE(same_path(kept[0], settings) || same_path(kept[1], settings));
  EXPECT_TRUE(same_path(kept[0], table) || same_path(kept[1], table));
  // The installation still owns them: uninstall.log names them as files.
  const std::vector<machine_checks::LogRecord> records = machine_checks::log_records(program_ + "uninstall.log");
  for (const std::string& k : {table, settings})
    EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                            [&](const machine_checks::LogRecord& r) { return r.kind == 0 && same_path(r.path, k); }))
        << k;
  const std::vector<uint64_t> times = entry_file_times();
  ASSERT_FALSE(times.empty());
  for (const std::string& k : {table, settings})
    EXPECT_EQ(std::count(times.begin(), times.end(), last_write(k)), 0) << k;
  EXPECT_EQ(std::count(times.begin(), times.end(), last_write(program_file)), 1) << log_digest(repair_log);

  // A newer version over it: License.txt, untouched by the shop, is the new
  // one; the shop's files still stay.
  const std::string upgrade_log = w_.dir() + "upgrade.log";
  ASSERT_EQ(silent_setup(UPGRADE_SETUP_EXE, program_, upgrade_log, temp), 0u) << log_digest(upgrade_log);
  EXPECT_TRUE(read_file(licence) == "Licence of the newer version.\r\n") << "the unchanged file was not upgraded";
  EXPECT_TRUE(read_file(table) == sales) << "the shop's table was replaced by the upgrade";
  EXPECT_TRUE(read_file(settings) == "[shop]\r\nprinter=front\r\n");
  EXPECT_EQ(lines_after(log_lines(upgrade_log), kKeptPrefix).size(), 2u);

  // The uninstaller removes the program and keeps the shop's files.
  const std::string uninstall_log = w_.dir() + "uninstaller-run.log";
  ASSERT_EQ(run(uninstaller(), "/S /LOG=" + uninstall_log, temp), 0u) << log_digest(uninstall_log);
  EXPECT_TRUE(wait_until([] { return !key_exists(); }, 120000));
  EXPECT_FALSE(is_file(program_file));
  EXPECT_TRUE(read_file(table) == sales) << "the uninstaller removed the shop's table";
  EXPECT_TRUE(read_file(settings) == "[shop]\r\nprinter=front\r\n") << "the uninstaller removed the shop's settings";
}

// A program running from the database folder stops every run before it
// changes anything: the unattended setup with exit code 7, the wizard with a
// box naming it (Retry looks again, Cancel returns to page 4), the
// uninstaller likewise. And the setup and the uninstaller refuse to run
// beside each other: the uninstaller with 8 while the wizard is open, the
// setup with 5 while the uninstaller asks its question.
TEST_F(SecondRun, RunningProgramsAndTheOtherProgramStopEveryRunBeforeItChangesAnything) {
  const std::string temp = w_.dir();
  ASSERT_EQ(silent_setup(automation::setup_exe_path(), program_, w_.dir() + "install.log", temp), 0u) << log_digest(w_.dir() + "install.log");
  const std::string resident = data_ + "bin\\resident.exe";
  start_resident(resident);
  const auto before = file_facts(program_);
  ASSERT_GT(before.size(), 100u);

  // The unattended setup.
  const std::string refused_log = w_.dir() + "refused.log";
  EXPECT_EQ(silent_setup(automation::setup_exe_path(), program_, refused_log, temp), 7u) << log_digest(refused_log);
  const std::vector<std::string> refused = log_lines(refused_log);
  const std::vector<std::string> named = lines_after(refused, kRunningPrefix);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_TRUE(same_path(named[0], resident)) << named[0];
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.back(), "退出代码 7");
  EXPECT_EQ(file_facts(program_), before);

  // The wizard: the box names the program; Retry looks again, Cancel goes
  // back to page 4.
  ASSERT_TRUE(w_.start());
  ASSERT_TRUE(w_.next_to(2));
  ASSERT_TRUE(w_.type(wizard::ids::kProgramFolderEdit, program_));
  ASSERT_TRUE(w_.next_to(4));
  ASSERT_EQ(w_.text(wizard::ids::kDatabaseFolderEdit), data_);
  w_.untick_shortcuts();
  ASSERT_TRUE(w_.post_next());
  HWND previous = nullptr;
  for (int button : {IDRETRY, IDCANCEL}) {
    automation::MessageBoxInfo box;
    ASSERT_TRUE(wait_until([&] { return w_.setup().wait_for_message_box(&box, 0) && box.hwnd != previous; }));
    EXPECT_NE(box.text.find("resident.exe"), std::string::npos) << box.text;
    EXPECT_NE(GetDlgItem(box.hwnd, IDRETRY), nullptr);
    EXPECT_NE(GetDlgItem(box.hwnd, IDCANCEL), nullptr);
    ASSERT_TRUE(w_.setup().answer(box, button));
    previous = box.hwnd;
  }
  ASSERT_TRUE(w_.setup().wait_for_no_message_box());
  EXPECT_TRUE(wait_until([&] { return w_.shown_page() == 4; }));
  EXPECT_EQ(file_facts(program_), before);

  // The wizard holds the claim: the uninstaller refuses with 8.
  const std::string other_log = w_.dir() + "uninstall-other.log";
  EXPECT_EQ(run(uninstaller(), "/S /LOG=" + other_log, temp), 8u) << log_digest(other_log);
  const std::vector<std::string> other_lines = log_lines(other_log);
  ASSERT_FALSE(other_lines.empty());
  EXPECT_EQ(other_lines.back(), "退出代码 8");
  EXPECT_TRUE(key_exists());
  EXPECT_EQ(file_facts(program_), before);
  TerminateProcess(w_.setup().process(), 0);
  DWORD code = 0;
  ASSERT_TRUE(w_.setup().wait_for_exit(&code));

  // The uninstaller with the program still running: /S ends with 7; with its
  // box, Cancel does too.
  const std::string running_log = w_.dir() + "uninstall-running.log";
  EXPECT_EQ(run(uninstaller(), "/S /LOG=" + running_log, temp), 7u) << log_digest(running_log);
  const std::vector<std::string> uninstall_named = lines_after(log_lines(running_log), kRunningPrefix);
  ASSERT_EQ(uninstall_named.size(), 1u);
  EXPECT_TRUE(same_path(uninstall_named[0], resident)) << uninstall_named[0];
  {
    automation::SetupProcess u;
    ASSERT_TRUE(u.start(uninstaller(), {{"TEMP", temp}, {"TMP", temp}}, temp, ""));
    automation::MessageBoxInfo question;
    ASSERT_TRUE(u.wait_for_message_box(&question));
    ASSERT_TRUE(u.answer(question, IDYES));
    ASSERT_TRUE(wait_until([&] {
      automation::MessageBoxInfo b;
      return u.wait_for_message_box(&b, 0) && b.hwnd != question.hwnd;
    }));
    automation::MessageBoxInfo box;
    ASSERT_TRUE(u.wait_for_message_box(&box));
    EXPECT_NE(box.text.find("resident.exe"), std::string::npos) << box.text;
    ASSERT_TRUE(u.answer(box, IDCANCEL));
    ASSERT_TRUE(u.wait_for_exit(&code));
    EXPECT_EQ(code, 7u);
  }
  EXPECT_TRUE(key_exists());
  EXPECT_EQ(file_facts(program_), before);

  // The program ended: while the uninstaller asks its question, the setup
  // refuses with 5; the uninstaller's No then ends it with nothing removed.
  end_resident();
  {
    automation::SetupProcess u;
    ASSERT_TRUE(u.start(uninstaller(), {{"TEMP", temp}, {"TMP", temp}}, temp, ""));
    automation::MessageBoxInfo question;
    ASSERT_TRUE(u.wait_for_message_box(&question));
    const std::string setup_log = w_.dir() + "setup-other.log";
    EXPECT_EQ(silent_setup(automation::setup_exe_path(), program_, setup_log, temp), 5u) << log_digest(setup_log);
    const std::vector<std::string> setup_lines = log_lines(setup_log);
    ASSERT_FALSE(setup_lines.empty());
    EXPECT_EQ(setup_lines.back(), "退出代码 5");
    ASSERT_TRUE(u.answer(question, IDNO));
    ASSERT_TRUE(u.wait_for_exit(&code));
    EXPECT_EQ(code, 5u);
  }
  EXPECT_TRUE(key_exists());
  EXPECT_EQ(file_facts(program_), before);
}

// One installation per machine: with one in place, /D= or /DATA= naming
// other folders end with 9 and touch nothing (no second folder, no new
// entry), the log naming the installed folder; the wizard's pages 2 and 3
// start with the installed folders and page 4 refuses another one with a box
// naming it, but takes the installed one by its 8.3 spelling.
TEST_F(SecondRun, AnotherFolderIsRefusedAndTheWizardOffersTheInstalledOnes) {
  const std::string temp = w_.dir();
  ASSERT_EQ(silent_setup(automation::setup_exe_path(), program_, w_.dir() + "install.log", temp), 0u) << log_digest(w_.dir() + "install.log");
  const auto before = file_facts(program_);
  ASSERT_GT(before.size(), 100u);
  const std::string elsewhere = w_.dir() + "Elsewhere\\";

  struct Case {
    std::string arguments;
    std::string installed_named;
  };
  const Case cases[] = {
      {"/D=" + elsewhere, program_},
      {"/D=" + program_ + " /DATA=" + elsewhere + "mysql\\", data_},
      {"/DATA=" + elsewhere, data_},
  };
  for (const Case& c : cases) {
    const std::string log = w_.dir() + "elsewhere.log";
    EXPECT_EQ(run(automation::setup_exe_path(), "/S " + c.arguments + " /SHORTCUTS=none /LOG=" + log, temp), 9u)
        << c.arguments;
    const std::vector<std::string> lines = log_lines(log);
    ASSERT_FALSE(lines.empty()) << c.arguments;
    EXPECT_EQ(lines.back(), "退出代码 9");
    EXPECT_TRUE(has_line_containing(lines, "已安装在 " + c.installed_named)) << c.arguments;
    EXPECT_FALSE(folder_exists(elsewhere)) << c.arguments;
    EXPECT_EQ(entry_text("InstallLocation"), program_);
    EXPECT_EQ(file_facts(program_), before) << c.arguments;
  }

  // The wizard offers the installed folders and refuses another.
  ASSERT_TRUE(w_.start());
  ASSERT_TRUE(w_.next_to(2));
  EXPECT_EQ(w_.text(wizard::ids::kProgramFolderEdit), program_);
  ASSERT_TRUE(w_.next_to(3));
  EXPECT_EQ(w_.text(wizard::ids::kDatabaseFolderEdit), data_);
  ASSERT_TRUE(w_.back());
  ASSERT_TRUE(wait_until([&] { return w_.shown_page() == 2; }));
  ASSERT_TRUE(w_.type(wizard::ids::kProgramFolderEdit, elsewhere));
  ASSERT_TRUE(w_.next_to(3));
  ASSERT_TRUE(w_.post_next());
  automation::MessageBoxInfo box;
  ASSERT_TRUE(w_.wait_for_box(&box));
  EXPECT_NE(box.text.find(program_), std::string::npos) << box.text;
  ASSERT_TRUE(w_.setup().answer(box, IDOK));
  EXPECT_TRUE(wait_until([&] { return w_.shown_page() == 2; }));
  // The installed folder by its 8.3 spelling is the installed folder: page 4
  // comes, with no box.
  const std::string short_program = short_spelling(program_);
  ASSERT_NE(short_program.find('~'), std::string::npos) << short_program;
  ASSERT_TRUE(w_.type(wizard::ids::kProgramFolderEdit, short_program));
  ASSERT_TRUE(w_.next_to(3));
  ASSERT_TRUE(w_.post_next());
  EXPECT_TRUE(wait_until([&] { return w_.shown_page() == 4; }));
  EXPECT_FALSE(w_.setup().wait_for_message_box(&box, 0));
  TerminateProcess(w_.setup().process(), 0);
  DWORD code = 0;
  ASSERT_TRUE(w_.setup().wait_for_exit(&code));
  EXPECT_FALSE(folder_exists(elsewhere));
  EXPECT_EQ(entry_text("InstallLocation"), program_);
  EXPECT_EQ(file_facts(program_), before);
}

// The entry keeps the version; an older setup over a newer installation is
// refused (the unattended run with 9 and nothing touched, the wizard with a
// box before its window, also 9), and /ALLOWDOWNGRADE lets it through.
TEST_F(SecondRun, AnOlderSetupIsRefusedOverANewerInstallationUnlessAllowed) {
  const std::string temp = w_.dir();
  ASSERT_EQ(silent_setup(automation::setup_exe_path(), program_, w_.dir() + "install.log", temp), 0u) << log_digest(w_.dir() + "install.log");
  EXPECT_EQ(entry_text("DisplayVersion"), SETUP_VERSION);
  const std::string version = SETUP_VERSION;
  EXPECT_EQ(entry_number("VersionMajor"), std::stoll(version.substr(0, version.find('.'))));
  EXPECT_EQ(entry_number("VersionMinor"), std::stoll(version.substr(version.find('.') + 1)));
  ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, kUninstallKey, "DisplayVersion", REG_SZ, "9.9.9", 6), ERROR_SUCCESS);
  const auto before = file_facts(program_);

  const std::string log = w_.dir() + "older.log";
  EXPECT_EQ(silent_setup(automation::setup_exe_path(), program_, log, temp), 9u) << log_digest(log);
  const std::vector<std::string> lines = log_lines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "退出代码 9");
  EXPECT_TRUE(has_line_containing(lines, "9.9.9"));
  EXPECT_EQ(file_facts(program_), before);
  EXPECT_EQ(entry_text("DisplayVersion"), "9.9.9");

  {
    automation::SetupProcess wizard_run;
    ASSERT_TRUE(wizard_run.start(automation::setup_exe_path(), {{"TEMP", temp}, {"TMP", temp}}, temp, ""));
    automation::MessageBoxInfo box;
    ASSERT_TRUE(wizard_run.wait_for_message_box(&box));
    EXPECT_NE(box.text.find("9.9.9"), std::string::npos) << box.text;
    ASSERT_TRUE(wizard_run.answer(box, IDOK));
    DWORD code = 0;
    ASSERT_TRUE(wizard_run.wait_for_exit(&code));
    EXPECT_EQ(code, 9u);
  }
  EXPECT_EQ(file_facts(program_), before);

  const std::string downgrade_log = w_.dir() + "downgrade.log";
  EXPECT_EQ(run(automation::setup_exe_path(), "/S /ALLOWDOWNGRADE /SHORTCUTS=none /LOG=" + downgrade_log, temp), 0u)
      << log_digest(downgrade_log);
  EXPECT_EQ(entry_text("DisplayVersion"), SETUP_VERSION);
  EXPECT_EQ(entry_text("InstallLocation"), program_);
}

// A folder is what it is, not how it is spelled: a folder typed by its 8.3
// alias is installed into and recorded by its long name, and given so again
// it is the installed one. With a program running from
// it, the setup ends with 7 and the uninstaller started by that spelling
// knows its installation and ends with 7 too; once it has ended the setup
// repairs the installation, which keeps its long name in the entry.
TEST_F(SecondRun, TheInstalledFolderByIts83SpellingIsTheSameFolder) {
  const std::string temp = w_.dir();
  const std::string parent = w_.dir() + "PelmoraShopLong\\";
  program_ = parent + "Shop\\";
  data_ = program_ + "mysql\\";
  // The folder above exists before the first run, so it has an 8.3 spelling
  // to type (the program folder itself is made by the setup: one that existed
  // is refused, as others could have changed it): the installation records
  // its long name all the same.
  ASSERT_TRUE(CreateDirectoryA(parent.c_str(), nullptr));
  const std::string short_program = short_spelling(parent) + "Shop\\";
  ASSERT_NE(short_program.find('~'), std::string::npos) << short_program << ": no 8.3 spelling to test with";
  const std::string install_log = w_.dir() + "install.log";
  ASSERT_EQ(silent_setup(automation::setup_exe_path(), short_program, install_log, temp), 0u) << log_digest(install_log);
  EXPECT_EQ(entry_text("InstallLocation"), program_);
  EXPECT_EQ(entry_text("DatabaseFolder"), data_);
  EXPECT_EQ(machine_checks::log_records(program_ + "uninstall.log").front().path, program_);
  EXPECT_TRUE(has_line_containing(log_lines(install_log), "程序文件夹：" + program_ + "；数据库文件夹：" + data_ + "；"));
  const std::string resident = data_ + "bin\\resident.exe";
  start_resident(resident);
  const auto before = file_facts(program_);

  const std::string log = w_.dir() + "short.log";
  EXPECT_EQ(silent_setup(automation::setup_exe_path(), short_program, log, temp), 7u) << log_digest(log);
  const std::vector<std::string> named = lines_after(log_lines(log), kRunningPrefix);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_TRUE(same_path(named[0], resident)) << named[0];
  EXPECT_EQ(file_facts(program_), before);

  const std::string uninstall_log = w_.dir() + "uninstall-short.log";
  EXPECT_EQ(run(short_program + "Orvane_Uninstall.exe", "/S /LOG=" + uninstall_log, temp), 7u);
  EXPECT_EQ(lines_after(log_lines(uninstall_log), kRunningPrefix).size(), 1u);
  EXPECT_EQ(file_facts(program_), before);

  end_resident();
  EXPECT_EQ(silent_setup(automation::setup_exe_path(), short_program, w_.dir() + "repair.log", temp), 0u) << log_digest(w_.dir() + "repair.log");
  EXPECT_EQ(entry_text("InstallLocation"), program_);
  EXPECT_EQ(machine_checks::log_records(program_ + "uninstall.log").front().path, program_);
}

// A link laid in the program folder of an earlier installation, deeper
// (Images\Products) and then at its first level (Help): each repair stops
// with the unpacking's failure, 1, and nothing is written where the link
// points. (The folder, named by the entry, is used: its owner and list are
// set again first.)
TEST_F(SecondRun, ALinkInTheProgramFolderGetsNothingWrittenThroughIt) {
  const std::string temp = w_.dir();
  ASSERT_EQ(silent_setup(automation::setup_exe_path(), program_, w_.dir() + "first.log", temp), 0u) << log_digest(w_.dir() + "first.log");
  const std::string elsewhere = w_.dir() + "elsewhere";
  ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), nullptr));
  ASSERT_TRUE(platform::write_file(elsewhere + "\\theirs.txt", std::vector<std::string>{"theirs"}));
  int run_number = 0;
  for (const char* level : {"Images\\Products", "Help"}) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(MoveFileA((program_ + level).c_str(), (w_.dir() + "moved" + std::to_string(run_number)).c_str()));
    ASSERT_TRUE(testing_support::make_folder_link(program_ + level, elsewhere));
    const std::string log = w_.dir() + "again" + std::to_string(run_number++) + ".log";
    EXPECT_EQ(silent_setup(automation::setup_exe_path(), program_, log, temp), 1u) << log_digest(log);
    EXPECT_EQ(automation::folder_entries(elsewhere + "\\"), std::vector<std::string>{"theirs.txt"});
    EXPECT_EQ(file_checks::read_file(elsewhere + "\\theirs.txt"), "theirs");
    const std::string text = file_checks::read_file(log);
    EXPECT_NE(text.find(u8"退出代码 1"), std::string::npos) << log;
  }
}

}  // namespace
