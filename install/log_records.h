#pragma once
// Reading uninstall.log back: its records as (id, path, kind), for the
// uninstaller and for the setup's own entry in Windows' list of installed
// programs. The file is only read, never repaired or changed.
#include <cstdint>
#include <string>
#include <vector>

namespace install {

struct LogRecord {
  int64_t id = 0;
  std::string path;  // lj: as written, GBK
  int64_t kind = 0;  // lx: kKindEntry, kKindGroupFolder or kKindProgramFolder
};

enum class LogReadResult {
  kRead,     // every record read
  kMissing,  // no file at the path, or it cannot be opened
  kDamaged,  // not a table file, not the log's three fields, records cut off,
             // an unknown kind, or a first record that is not the program folder
};

// Reads the log at path into *records. Fields are found by their names and
// types (id and lx integers, lj text), not by position. Bytes after the last
// counted record (an append cut short) are ignored; a count the file cannot
// hold counts as damage. *why gets a short English reason when not kRead.
LogReadResult read_log_records(const std::string& path, std::vector<LogRecord>* records, std::string* why);

}  // namespace install
