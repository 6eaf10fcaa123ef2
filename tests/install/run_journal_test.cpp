// The run journal's lines, read back, and the order a cut-off run is undone in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/run_journal.h"

namespace {

using install::JournalRecord;
using Kind = JournalRecord::Kind;

std::string kinds(const std::vector<JournalRecord>& records) {
  std::string out;
  for (const JournalRecord& r : records) {
    switch (r.kind) {
      case Kind::kProgramFolder: out += 'P'; break;
      case Kind::kFolderMade: out += 'F'; break;
      case Kind::kFileMade: out += 'C'; break;
      case Kind::kKeptAside: out += 'A'; break;
      case Kind::kComplete: out += 'E'; break;
    }
    if (r.kind != Kind::kComplete) out += ":" + r.path + (r.aside.empty() ? "" : ">" + r.aside);
    out += ' ';
  }
  return out;
}

const JournalRecord kHead{Kind::kProgramFolder, "C:\\P3\\", "C:\\P3\\mysql\\"};

TEST(RunJournal, EveryRecordReadsBackAsWritten) {
  const std::vector<JournalRecord> records = {
      kHead,
      {Kind::kFolderMade, "C:\\P3", ""},
      {Kind::kFileMade, "C:\\P3\\uninstall.log.new", ""},
      {Kind::kKeptAside, "C:\\P3\\收银.exe", "C:\\P3\\~setup-run\\1"},
      {Kind::kFileMade, "C:\\P3\\收银.exe", ""},
      {Kind::kComplete, "", ""},
  };
  std::string bytes;
  for (const JournalRecord& r : records) bytes += install::journal_line(r);
  EXPECT_EQ(install::journal_line(records[3]), "A C:\\P3\\收银.exe\tC:\\P3\\~setup-run\\1\r\n");
  std::vector<JournalRecord> read;
  ASSERT_TRUE(install::parse_journal(bytes, &read));
  EXPECT_EQ(kinds(read), kinds(records));
}

// A journal cut off anywhere reads as the whole lines before the cut; what
// is not a journal is refused rather than acted on.
TEST(RunJournal, CutOffLinesAreDroppedAndForeignBytesRefused) {
  const std::string head = "P C:\\P3\\\tC:\\P3\\mysql\\\r\n";
  struct Case {
    std::string bytes;
    bool ok;
    std::string kinds;  // when ok
  } cases[] = {
      {head, true, "P:C:\\P3\\>C:\\P3\\mysql\\ "},
      {head + "C C:\\P3\\a.dll\r\nC C:\\P3\\b.d", true, "P:C:\\P3\\>C:\\P3\\mysql\\ C:C:\\P3\\a.dll "},
      {head + "A C:\\P3\\a.dll\tC:\\P3\\~setup-run\\1\r", true, "P:C:\\P3\\>C:\\P3\\mysql\\ "},
      {head + "E\r\n", true, "P:C:\\P3\\>C:\\P3\\mysql\\ E "},
      {"P C:\\P3\\\tC:\\P3\\my", false, ""},          // not even its head is whole
      {"", false, ""},
      {"C C:\\P3\\a.dll\r\n", false, ""},              // no head
      {head + head, false, ""},                        // a second head
      {head + "X C:\\P3\\a\r\n", false, ""},           // unknown record
      {head + "A C:\\P3\\a.dll\r\n", false, ""},       // kept aside without where
      {head + "C C:\\a\tb\r\n", false, ""},            // a tab in a path
      {head + "E\r\nC C:\\P3\\a.dll\r\n", false, ""},  // after the end
      {head + "C\r\n", false, ""},
  };
  for (const Case& c : cases) {
    std::vector<JournalRecord> read;
    EXPECT_EQ(install::parse_journal(c.bytes, &read), c.ok) << c.bytes;
    if (c.ok) {
      EXPECT_EQ(kinds(read), c.kinds) << c.bytes;
    }
  }
}

// Files first, latest first, so a file made over a moved-aside one goes
// before the old one comes back; then folders, deepest (latest) first; a
// complete run has nothing to undo.
TEST(RunJournal, UndoTakesFilesBackLatestFirstThenFolders) {
  const std::vector<JournalRecord> records = {
      kHead,
      {Kind::kFolderMade, "C:\\P3", ""},
      {Kind::kFileMade, "C:\\P3\\uninstall.log.new", ""},
      {Kind::kFolderMade, "C:\\P3\\bin", ""},
      {Kind::kFileMade, "C:\\P3\\bin\\a.dll", ""},
      {Kind::kKeptAside, "C:\\P3\\b.exe", "C:\\P3\\~setup-run\\1"},
      {Kind::kFileMade, "C:\\P3\\b.exe", ""},
  };
  EXPECT_EQ(kinds(install::undo_order(records)),
            "C:C:\\P3\\b.exe A:C:\\P3\\b.exe>C:\\P3\\~setup-run\\1 C:C:\\P3\\bin\\a.dll C:C:\\P3\\uninstall.log.new "
            "F:C:\\P3\\bin F:C:\\P3 ");
  std::vector<JournalRecord> complete = records;
  complete.push_back({Kind::kComplete, "", ""});
  EXPECT_TRUE(install::undo_order(complete).empty());
  EXPECT_TRUE(install::undo_order({kHead}).empty());
}

}  // namespace
