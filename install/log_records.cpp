/*
 * Reads an uninstall log's table into (id, path, kind) records, checking field names and types,
 * then each record's kind and place, before anything reaches the caller; on failure *records stays
 * empty and *why says why.
 */
#include "install/log_records.h"

#include "install/install_log.h"
#include "platform/file_entry.h"
#include "platform/files.h"
#include "uninstall_log/table_format.h"

namespace install {

namespace {

const uninstall_log::FieldDescriptor* find_field(const uninstall_log::ParsedTable& table, const char* name,
                                                 int type) {
  // The first field of that name, ignoring case, decides: if its type is wrong the field counts as
  // absent, even when a later field of that name would fit.
  for (const uninstall_log::FieldDescriptor& f : table.fields)
    if (uninstall_log::EqualsIgnoreCase(f.name, name, platform::LeadBytes::gbk())) return f.type == type ? &f : nullptr;
  return nullptr;
}

}  // namespace

LogReadResult read_log_records(const std::string& path, std::vector<LogRecord>* records, std::string* why) {
  records->clear();
  why->clear();
  std::string bytes;
  // A file that exists but cannot be read counts as missing, not damaged.
  if (!platform::file_exists(path) || !platform::read_whole_file(path, &bytes)) {
    *why = "cannot read " + path;
    return LogReadResult::kMissing;
  }
  uninstall_log::ParsedTable table;
  if (!uninstall_log::ParseTable(bytes, &table, why)) return LogReadResult::kDamaged;
  const auto* id = find_field(table, "id", uninstall_log::kFieldInt);
  const auto* lj = find_field(table, "lj", uninstall_log::kFieldText);
  const auto* lx = find_field(table, "lx", uninstall_log::kFieldInt);
  if (!id || !lj || !lx) {
    *why = "the fields are not id, lj and lx";
    return LogReadResult::kDamaged;
  }
  if (table.missing_records > 0) {
    *why = "the file ends before its last counted record";
    return LogReadResult::kDamaged;
  }
  // Filled apart from *records so that a damaged log never leaves the caller's vector half filled.
  std::vector<LogRecord> out;
  for (const std::string& r : table.records) {
    LogRecord record{uninstall_log::FieldInt(r, *id), uninstall_log::FieldText(r, *lj),
                     uninstall_log::FieldInt(r, *lx)};
    if (record.kind != kKindEntry && record.kind != kKindGroupFolder && record.kind != kKindProgramFolder) {
      *why = "a record of unknown kind " + std::to_string(record.kind);
      return LogReadResult::kDamaged;
    }
    // Only the first record may be the program folder, and it must be: kinds program, entry, group
    // pass; a log whose first record is an entry fails at once, as does a second program folder
    // later on.
    if ((record.kind == kKindProgramFolder) != out.empty()) {
      *why = "the program folder is not the first record, or not only the first";
      return LogReadResult::kDamaged;
    }
    out.push_back(record);
  }
  if (out.empty()) {
    *why = "no records";
    return LogReadResult::kDamaged;
  }
  *records = std::move(out);
  return LogReadResult::kRead;
}

}  // namespace install
