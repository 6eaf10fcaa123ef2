// Nothing half-done: a run of the real setup that fails, or is killed, leaves
// the installation as it was (or, when the setup or the uninstaller runs
// next, whole or gone), and a first installation that fails leaves nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "file_checks.h"
#include "machine_checks.h"
#include "second_run.h"
#include "wizard_driver.h"

namespace {

using file_checks::is_file;
using file_checks::is_folder;
using file_checks::list_tree;
using file_checks::read_file;
using nav_test::wait_until;
using nav_test::WizardDriver;
using second_run::key_exists;
using second_run::kRunTimeoutMs;
using second_run::kUninstallKey;
using second_run::log_digest;
using second_run::run;
using second_run::write_bytes;

// Every value of the entry: name to type and bytes.
std::map<std::string, std::pair<DWORD, std::string>> entry_values() {
  std::map<std::string, std::pair<DWORD, std::string>> values;
  HKEY h;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &h) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD name_size = sizeof name, type = 0, data_size = 1 << 20;
    std::string data(data_size, '\0');
    if (RegEnumValueA(h, i, name, &name_size, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &data_size) !=
        ERROR_SUCCESS)
      break;
    data.resize(data_size);
    values[name] = {type, data};
  }
  RegCloseKey(h);
  return values;
}

// Everything below folder: a folder's path ends with a backslash and has no
// facts; a file has its bytes and its creation-independent last-write time.
struct Facts {
  uint64_t last_write = 0;
  std::string bytes;
  bool operator==(const Facts& o) const { return last_write == o.last_write && bytes == o.bytes; }
};
std::map<std::string, Facts> tree_facts(const std::string& folder) {
  std::vector<std::string> paths;
  list_tree(folder, &paths);
  std::map<std::string, Facts> facts;
  for (const std::string& p : paths) {
    Facts f;
    if (p.back() != '\\') {
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (GetFileAttributesExW(file_checks::wide_path(p).c_str(), GetFileExInfoStandard, &data))
        f.last_write = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                       data.ftLastWriteTime.dwLowDateTime;
      f.bytes = read_file(p);
    }
    facts[p] = f;
  }
  return facts;
}

// The paths where the two trees differ, for the failure message.
std::string differences(const std::map<std::string, Facts>& a, const std::map<std::string, Facts>& b) {
  std::string out;
  int shown = 0;
  for (const auto& [path, facts] : a) {
    auto it = b.find(path);
    if (it == b.end()) out += "\n  gone: " + path;
    else if (!(it->second == facts)) out += "\n  changed: " + path;
    else continue;
    if (++shown == 10) return out + "\n  ...";
  }
  for (const auto& [path, facts] : b)
    if (!a.count(path) && ++shown <= 10) out += "\n  new: " + path;
  return out;
}

uint64_t file_size(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

size_t line_count(const std::string& path) {
  const std::string bytes = read_file(path);
  return bytes == "<missing>" ? 0 : static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

class AllOrNothing : public ::testing::Test {
 protected:
  AllOrNothing() : w_("undo") {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
    program_ = w_.dir() + "Shop\\";
    data_ = program_ + "mysql\\";
  }
  ~AllOrNothing() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey); }

  std::string setup_arguments(const std::string& log) const {
    return "/S /D=" + program_ + " /SHORTCUTS=none /LOG=" + log;
  }
  DWORD setup(const std::string& log) { return run(automation::setup_exe_path(), setup_arguments(log), w_.dir()); }
  DWORD uninstall(const std::string& log) { return run(program_ + "Orvane_Uninstall.exe", "/S /LOG=" + log, w_.dir()); }

  // Installs, then changes two files as a shop does: a table of the
  // database and the program's settings. The state every later check
  // compares with is taken after that.
  void install_and_use() {
    ASSERT_EQ(setup(w_.dir() + "install.log"), 0u) << log_digest(w_.dir() + "install.log");
    ASSERT_TRUE(write_bytes(table_, std::string("sales of the day\r\n") + std::string(40000, 'Z')));
    ASSERT_TRUE(write_bytes(settings_, "[shop]\r\nprinter=front\r\n"));
    // A repair that runs to its end: what every later run compares with (its
    // entry leaves out the times of the two changed files, as it must).
    ASSERT_EQ(setup(w_.dir() + "repair.log"), 0u) << log_digest(w_.dir() + "repair.log");
    before_ = tree_facts(program_);
    ASSERT_GT(before_.size(), 500u);
    log_before_ = read_file(program_ + "uninstall.log");
    records_before_ = machine_checks::log_records(program_ + "uninstall.log");
    entry_before_ = entry_values();
    ASSERT_FALSE(entry_before_.empty());
  }

  // The installation is exactly as install_and_use left it: every file
  // byte for byte and time for time, nothing added, and the entry. The log
  // is the same file byte for byte when untouched_log; else (a run that
  // wrote it anew) it holds the same records (its header keeps its
  // creation time).
  void expect_as_before(const std::string& when, bool untouched_log) {
    auto now = tree_facts(program_);
    auto before = before_;
    now.erase(program_ + "uninstall.log");
    before.erase(program_ + "uninstall.log");
    EXPECT_TRUE(now == before) << when << differences(before, now);
    if (untouched_log) {
      EXPECT_TRUE(read_file(program_ + "uninstall.log") == log_before_) << when << ": uninstall.log changed";
    } else {
      EXPECT_EQ(machine_checks::log_records(program_ + "uninstall.log"), records_before_) << when;
    }
    EXPECT_TRUE(entry_values() == entry_before_) << when << ": the entry changed";
  }

  // The uninstaller removes it all with 0, the shop's two files excepted.
  void expect_uninstalled_but_shop_files(const char* when) {
    const std::string log = w_.dir() + "uninstall.log";
    EXPECT_EQ(uninstall(log), 0u) << when << log_digest(log);
    EXPECT_TRUE(wait_until([] { return !key_exists(); }, 120000)) << when;
    // The temporary copy finishes after the uninstaller has ended; its last
    // line is the exit code.
    const std::string last = "退出代码 0\r\n";
    EXPECT_TRUE(wait_until(
        [&] {
          const std::string text = file_checks::gbk_from_utf8(read_file(log));
          return text.size() >= last.size() && text.compare(text.size() - last.size(), last.size(), last) == 0;
        },
        120000))
        << when;
    std::vector<std::string> left;
    list_tree(program_, &left);
    std::vector<std::string> files;
    for (const std::string& p : left)
      if (p.back() != '\\') files.push_back(p);
    std::vector<std::string> expected = {settings_, table_};
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected) << when << ": " << files.size() << " files left\n"
                               << file_checks::gbk_from_utf8(read_file(log));
  }

  // Starts the setup and kills it (as a power cut or a deployment tool's
  // time-out would) once its journal has `lines` lines, or, where no journal
  // is kept, once an uninstall.log of log_size bytes is being written anew
  // (0: no such log); the run must still be going then (each point lies
  // inside it).
  void kill_setup_at(size_t lines, uint64_t log_size) {
    const std::string journal = program_ + "~setup-run\\journal";
    automation::SetupProcess p;
    ASSERT_TRUE(p.start(automation::setup_exe_path(), {{"TEMP", w_.dir()}, {"TMP", w_.dir()}}, w_.dir(),
                        setup_arguments(w_.dir() + "killed.log")));
    const bool reached = wait_until(
        [&] {
          if (WaitForSingleObject(p.process(), 0) == WAIT_OBJECT_0) return true;
          const uint64_t size = log_size ? file_size(program_ + "uninstall.log") : 0;
          return line_count(journal) >= lines || (size > 0 && size < log_size);
        },
        kRunTimeoutMs);
    ASSERT_TRUE(reached);
    EXPECT_NE(WaitForSingleObject(p.process(), 0), WAIT_OBJECT_0) << "the run ended before " << lines << " lines";
    TerminateProcess(p.process(), 9);
    DWORD code = 0;
    ASSERT_TRUE(p.wait_for_exit(&code));
  }

  machine_checks::ComScope com_;
  WizardDriver w_;
  std::string program_, data_;
  std::string table_ = "", settings_ = "";
  std::map<std::string, Facts> before_;
  std::string log_before_;
  std::vector<machine_checks::LogRecord> records_before_;
  std::map<std::string, std::pair<DWORD, std::string>> entry_before_;

  void SetUp() override {
    table_ = data_ + "data\\pelmora\\t_001.MYD";
    settings_ = program_ + "Pelmora.ini";
  }
};

// A repair that cannot replace a file late in its run (the last file of the
// database archive is held open without sharing): exit 1, and the
// installation is as it was; the uninstaller then removes it all.
TEST_F(AllOrNothing, RepairFailingAtALateEntryLeavesTheInstallationAsItWas) {
  install_and_use();
  // The last file the log names: the last the unpacking writes.
  const std::vector<machine_checks::LogRecord> records = machine_checks::log_records(program_ + "uninstall.log");
  std::string late;
  for (const machine_checks::LogRecord& r : records)
    if (r.kind == 0 && !r.path.empty() && r.path.back() != '\\' && r.path != table_) late = r.path;
  ASSERT_TRUE(is_file(late)) << late;
  HANDLE held = CreateFileW(file_checks::wide_path(late).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::string log = w_.dir() + "failed-repair.log";
  const DWORD code = setup(log);
  CloseHandle(held);
  EXPECT_EQ(code, 1u) << log_digest(log);
  expect_as_before("after the failed repair", true);
  // The run's log says what was put back.
  const std::string text = file_checks::gbk_from_utf8(read_file(log));
  EXPECT_NE(text.find("已放回原文件："), std::string::npos) << text;
  EXPECT_NE(text.find("已撤销"), std::string::npos);
  expect_uninstalled_but_shop_files("after the failed repair");
}

// A repair killed at several points of its unpacking (each point a number
// of journal lines seen, not a time), then the setup again: the
// installation is whole, as before; killed once more, then the uninstaller:
// it is gone but for the shop's files.
TEST_F(AllOrNothing, RepairKilledPartWayIsUndoneByTheNextSetupOrUninstaller) {
  install_and_use();
  auto kill_at = [&](size_t lines) { kill_setup_at(lines, file_size(program_ + "uninstall.log")); };
  for (size_t lines : {3u, 1000u, 2000u}) {
    kill_at(lines);
    const std::string when = "the setup again after a kill at " + std::to_string(lines) + " journal lines";
    ASSERT_EQ(setup(w_.dir() + "again.log"), 0u) << when << log_digest(w_.dir() + "again.log");
    expect_as_before(when, false);
  }
  kill_at(1500);
  expect_uninstalled_but_shop_files("the uninstaller after a kill at 1500 journal lines");
}

// A first installation that fails (the database folder, chosen and already
// there, holds a file where the archive's data folder goes) removes all it
// made: the program folder it made goes, the database folder stays as it was,
// no entry is written.
TEST_F(AllOrNothing, FailedFirstInstallationLeavesNothing) {
  const std::string database = w_.dir() + "db\\";
  ASSERT_TRUE(CreateDirectoryA(database.c_str(), nullptr));
  ASSERT_TRUE(write_bytes(database + "data", "in the way"));
  const std::string log = w_.dir() + "first.log";
  EXPECT_EQ(run(automation::setup_exe_path(), setup_arguments(log) + " /DATA=" + database, w_.dir()), 1u)
      << log_digest(log);
  EXPECT_FALSE(is_folder(program_)) << "the program folder the run made is still there";
  std::vector<std::string> left;
  list_tree(database, &left);
  EXPECT_EQ(left, std::vector<std::string>{database + "data"});
  EXPECT_TRUE(read_file(database + "data") == "in the way");
  EXPECT_FALSE(key_exists());
}

// A first installation killed part-way has no entry yet: the uninstaller it
// may have unpacked finds no installation (4) and removes nothing; the setup
// again into the same folder undoes the cut-off run first, then installs, and
// the uninstaller then leaves nothing of either run.
TEST_F(AllOrNothing, AFirstInstallationKilledPartWayIsUndoneByTheNextSetupIntoItsFolder) {
  // Past the program archive (some 410 lines, the uninstaller among them),
  // inside the database archive's.
  kill_setup_at(450, 0);
  EXPECT_FALSE(key_exists());
  ASSERT_TRUE(is_file(program_ + "~setup-run\\journal"));
  ASSERT_TRUE(is_file(program_ + "Orvane_Uninstall.exe"));
  std::vector<std::string> before;
  list_tree(program_, &before);
  EXPECT_EQ(uninstall(w_.dir() + "not-installed.log"), 4u) << log_digest(w_.dir() + "not-installed.log");
  std::vector<std::string> after;
  list_tree(program_, &after);
  EXPECT_EQ(after, before) << "the uninstaller changed a cut-off first installation";
  ASSERT_EQ(setup(w_.dir() + "again.log"), 0u) << log_digest(w_.dir() + "again.log");
  EXPECT_FALSE(is_folder(program_ + "~setup-run"));
  const std::string log = w_.dir() + "uninstall.log";
  EXPECT_EQ(uninstall(log), 0u) << log_digest(log);
  EXPECT_TRUE(wait_until([] { return !key_exists(); }, 120000));
  // The copy ends after the uninstaller; the folder goes with its last step.
  EXPECT_TRUE(wait_until([&] { return !is_folder(program_); }, 120000))
      << "left: " << ::testing::PrintToString([&] {
           std::vector<std::string> left;
           list_tree(program_, &left);
           return left;
         }()) << file_checks::gbk_from_utf8(read_file(log));
}

}  // namespace

namespace {

// An upgrade whose archives no longer carry two files: the one the shop
// never changed goes, the one it changed stays and stays the installation's
// (named in the new log, kept by the uninstaller).
TEST_F(AllOrNothing, AnUpgradeRemovesUnchangedFilesTheNewVersionNoLongerCarries) {
  ASSERT_EQ(setup(w_.dir() + "install.log"), 0u) << log_digest(w_.dir() + "install.log");
  const std::string dropped = program_ + "Help\\images\\fig001.png";
  const std::string changed = program_ + "Help\\images\\fig002.png";
  ASSERT_TRUE(is_file(dropped));
  ASSERT_TRUE(write_bytes(changed, "the shop's own picture"));
  const std::string log = w_.dir() + "shrunk.log";
  ASSERT_EQ(run(SHRUNK_SETUP_EXE, setup_arguments(log), w_.dir()), 0u) << log_digest(log);
  EXPECT_FALSE(is_file(dropped));
  EXPECT_TRUE(read_file(changed) == "the shop's own picture");
  EXPECT_FALSE(is_folder(program_ + "~setup-run"));
  const std::vector<machine_checks::LogRecord> records = machine_checks::log_records(program_ + "uninstall.log");
  auto named = [&](const std::string& path) {
    return std::any_of(records.begin(), records.end(),
                       [&](const machine_checks::LogRecord& r) { return _stricmp(r.path.c_str(), path.c_str()) == 0; });
  };
  EXPECT_FALSE(named(dropped));
  EXPECT_TRUE(named(changed));
  const std::string text = file_checks::gbk_from_utf8(read_file(log));
  EXPECT_NE(text.find("已删除新版本不再包含的文件：" + dropped), std::string::npos);
  EXPECT_NE(text.find("保留已修改的文件：" + changed), std::string::npos);
  // The uninstaller keeps the changed file.
  EXPECT_EQ(uninstall(w_.dir() + "uninstall.log"), 0u) << log_digest(w_.dir() + "uninstall.log");
  EXPECT_TRUE(wait_until([] { return !key_exists(); }, 120000));
  EXPECT_TRUE(read_file(changed) == "the shop's own picture");
}

}  // namespace
