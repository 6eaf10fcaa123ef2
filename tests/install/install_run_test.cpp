// A run cut off part-way, undone from its journal by the next run: what it
// made goes, what it moved aside comes back byte for byte, the log says so.
#include "install/install_run.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_checks.h"
#include "install/run_journal.h"
#include "platform/files.h"
#include "platform/zip_extract.h"
#include "tests/platform/scratch.h"

namespace {

using install::JournalRecord;
using Kind = JournalRecord::Kind;

bool write(const std::string& path, const std::string& bytes) {
  return platform::write_file(path, bytes.data(), bytes.size());
}

TEST(UndoUnfinishedRun, PutsBackWhatWasMovedAsideAndRemovesWhatWasMade) {
  testing_support::ScratchFolder scratch;
  const std::string program = scratch.path() + "Shop\\";
  const std::string run = program + "~setup-run\\";
  const std::string outside = scratch.path() + "outside.txt";
  ASSERT_TRUE(CreateDirectoryA(program.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA(run.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((program + "bin").c_str(), nullptr));
  // The shop's file, moved aside by the cut-off run; the run's new file in
  // its place; a file the run made in a folder it made; a record naming a
  // file outside the run's folders, which is never touched.
  ASSERT_TRUE(write(run + "1", "the shop's bytes"));
  ASSERT_TRUE(write(program + "a.dll", "the run's bytes"));
  ASSERT_TRUE(write(program + "bin\\b.dll", "made"));
  ASSERT_TRUE(write(program + "uninstall.log", "old log"));
  ASSERT_TRUE(write(outside, "not the run's"));
  std::string journal;
  for (const JournalRecord& r : std::vector<JournalRecord>{
           {Kind::kProgramFolder, program, program + "mysql\\"},
           {Kind::kFileMade, program + "uninstall.log.new", ""},
           {Kind::kFolderMade, program + "bin", ""},
           {Kind::kFileMade, program + "bin\\b.dll", ""},
           {Kind::kFileMade, outside, ""},
           {Kind::kKeptAside, program + "a.dll", run + "1"},
           {Kind::kFileMade, program + "a.dll", ""}})
    journal += install::journal_line(r);
  ASSERT_TRUE(write(run + "journal", journal + "C " + program + "c.d"));  // cut off mid-line

  std::vector<std::string> lines;
  EXPECT_TRUE(install::undo_unfinished_run(program, [&](const std::string& l) { lines.push_back(l); }));
  EXPECT_TRUE(file_checks::read_file(program + "a.dll") == "the shop's bytes");
  EXPECT_FALSE(file_checks::is_file(program + "bin\\b.dll"));
  EXPECT_FALSE(file_checks::is_folder(program + "bin"));
  EXPECT_FALSE(file_checks::is_folder(run));
  EXPECT_TRUE(file_checks::read_file(program + "uninstall.log") == "old log");
  EXPECT_TRUE(file_checks::read_file(outside) == "not the run's");
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[1], "已放回原文件：" + program + "a.dll");
  // Nothing left to undo: a second call finds no journal.
  lines.clear();
  EXPECT_TRUE(install::undo_unfinished_run(program, [&](const std::string& l) { lines.push_back(l); }));
  EXPECT_TRUE(lines.empty());
}

// A run under way is never undone from outside: its journal is still held
// by the run, so another undo (the uninstaller's copy, a setup that skipped
// the claim) finds it held, says so and touches nothing. The run's own undo
// then takes everything back.
TEST(UndoUnfinishedRun, LeavesARunUnderWayAlone) {
  testing_support::ScratchFolder scratch;
  const std::string program = scratch.path() + "Shop\\";
  const std::string made = program + "made.dll";
  std::vector<std::string> lines;
  const install::RunNote note = [&](const std::string& l) { lines.push_back(l); };
  install::prepare_run(program, program + "mysql\\", note);
  ASSERT_TRUE(CreateDirectoryA(program.c_str(), nullptr));
  ASSERT_TRUE(install::begin_run(program, program + "mysql\\"));
  ASSERT_NE(install::run_watcher(), nullptr);
  ASSERT_TRUE(install::run_watcher()->before_new_file(made));
  ASSERT_TRUE(write(made, "the run's bytes"));

  lines.clear();
  EXPECT_FALSE(install::undo_unfinished_run(program, note));
  EXPECT_TRUE(file_checks::read_file(made) == "the run's bytes");
  EXPECT_TRUE(file_checks::is_file(program + "~setup-run\\journal"));
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "另一次安装正在进行，没有撤销：" + program + "~setup-run\\");

  install::undo_run(note);
  EXPECT_FALSE(file_checks::is_file(made));
  EXPECT_FALSE(file_checks::is_folder(program + "~setup-run\\"));
  EXPECT_FALSE(file_checks::is_folder(program));  // the run made it
}

}  // namespace
