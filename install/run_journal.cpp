/*
 * Writes journal records as CRLF-ended lines, reads them back, and orders them for undoing. The
 * line forms are "P path\taside", "F path", "C path", "A path\taside" and "E". parse_journal
 * requires the P record first and only there, with nothing after E. undo_order returns nothing for
 * a complete journal; otherwise it gives the records after P, newest first, with folders last.
 */
#include "install/run_journal.h"

namespace install {

namespace {

bool line_to_record(const std::string& line, JournalRecord* out) {
  using Kind = JournalRecord::Kind;
  *out = JournalRecord();
  if (line == "E") {
    out->kind = Kind::kComplete;
    return true;
  }
  // At least a letter, a space and one character are required, so an empty path is rejected.
  if (line.size() < 3 || line[1] != ' ') return false;
  const std::string rest = line.substr(2);
  switch (line[0]) {
    case 'F': out->kind = Kind::kFolderMade; break;
    case 'C': out->kind = Kind::kFileMade; break;
    case 'P':
    case 'A': {
      const size_t tab = rest.find('\t');
      // Both halves must be non-empty: a tab at 0 would mean an empty path, and one at the end an
      // empty aside.
      if (tab == std::string::npos || tab == 0 || tab + 1 == rest.size()) return false;
      out->kind = line[0] == 'P' ? Kind::kProgramFolder : Kind::kKeptAside;
      out->path = rest.substr(0, tab);
      out->aside = rest.substr(tab + 1);
      // The aside may not hold a second tab, so a written line reads back unchanged.
      return out->aside.find('\t') == std::string::npos;
    }
    default: return false;
  }
  // F and C paths may not contain a tab.
  if (rest.find('\t') != std::string::npos) return false;
  out->path = rest;
  return true;
}

}  // namespace

std::string journal_line(const JournalRecord& record) {
  using Kind = JournalRecord::Kind;
  switch (record.kind) {
    case Kind::kProgramFolder: return "P " + record.path + "\t" + record.aside + "\r\n";
    case Kind::kFolderMade: return "F " + record.path + "\r\n";
    case Kind::kFileMade: return "C " + record.path + "\r\n";
    case Kind::kKeptAside: return "A " + record.path + "\t" + record.aside + "\r\n";
    case Kind::kComplete: break;
  }
  // kComplete, and any value outside the enumerators, is written as "E".
  return "E\r\n";
}

bool parse_journal(const std::string& bytes, std::vector<JournalRecord>* records) {
  records->clear();
  size_t start = 0;
  bool complete = false;
  // Bytes after the last CRLF are ignored: in "P a\tb\r\nC x", only the P record is read.
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    JournalRecord record;
    if (complete || !line_to_record(bytes.substr(start, end - start), &record)) return false;
    // The first record must be P, and any later P makes the journal invalid.
    if (records->empty() != (record.kind == JournalRecord::Kind::kProgramFolder)) return false;
    complete = record.kind == JournalRecord::Kind::kComplete;
    records->push_back(record);
  }
  // Input with no CRLF at all, including empty input, is not a journal.
  return !records->empty();
}

std::vector<JournalRecord> undo_order(const std::vector<JournalRecord>& records) {
  std::vector<JournalRecord> steps;
  for (const JournalRecord& r : records)
    if (r.kind == JournalRecord::Kind::kComplete) return {};
  // The loop stops before index 0, so the P record is never returned; files and kept-aside records
  // are undone newest first, then the folders newest first, so each folder comes after what was
  // made inside it.
  for (size_t i = records.size(); i-- > 1;)
    if (records[i].kind != JournalRecord::Kind::kFolderMade) steps.push_back(records[i]);
  for (size_t i = records.size(); i-- > 1;)
    if (records[i].kind == JournalRecord::Kind::kFolderMade) steps.push_back(records[i]);
  return steps;
}

}  // namespace install
