#pragma once
// The journal of one run of the setup: what the run changed, each step
// written (and flushed) before it is taken, so that a run that was cut off
// can be undone by the next run of the setup or of the uninstaller. One
// record a line, GBK, ending with "\r\n":
//   "P <program>\t<database>"   first line: the run's two folders
//   "F <folder>"                a folder this run is about to make
//   "C <file>"                  a file this run is about to create
//   "A <file>\t<aside>"         a file this run keeps at <aside> while it runs
//                               (moved aside, or for the old log a copy);
//                               undone by putting <aside> back over <file>
//   "E"                         the run is complete: nothing is undone
// A last line without its "\r\n" was cut off while being written: the step it
// announced was never taken, so it is left out. Pure code.
#include <string>
#include <vector>

namespace install {

struct JournalRecord {
  enum class Kind { kProgramFolder, kFolderMade, kFileMade, kKeptAside, kComplete };
  Kind kind = Kind::kComplete;
  std::string path;   // empty for kComplete
  std::string aside;  // kKeptAside: where the file is kept; kProgramFolder:
                      // the database folder
};

// The record's line, "\r\n" included. A path holding '\t', '\r' or '\n' (no
// file name can) is written as it is and will not read back.
std::string journal_line(const JournalRecord& record);

// Reads a journal's bytes. False when they are not a journal: the first line
// is not a "P" record, a whole line is none of the records above, or a record
// follows "E". A cut-off last line is dropped.
bool parse_journal(const std::string& bytes, std::vector<JournalRecord>* records);

// What undoing a journal takes, in the order to take it: first the file
// records ("C" and "A"), latest first (a file made over a kept one goes
// before the kept one comes back), then the "F" records, latest first (a
// folder only once everything made in it is gone). Empty when the run
// completed ("E" present).
std::vector<JournalRecord> undo_order(const std::vector<JournalRecord>& records);

}  // namespace install
