#pragma once
// The table engine: seven operations over table files (see table_format.h for
// the bytes). State is process-wide: the list of open tables in the order they
// were opened and the current table. The engine has no locking of its own
// between threads; table operations must never run on two threads at once.
// Between processes the file is guarded by byte-range locks: AddRecord holds
// byte 16 (the count) and the first byte of the slot it fills, RecordCount
// holds byte 16, OpenTable holds the whole file while it checks and repairs.
// Nothing of the header is cached: every count is read from the file.
#include <cstdint>
#include <string>
#include <vector>

#include "uninstall_log/table_format.h"

namespace uninstall_log {

// Writes a new table file at path with the given fields, replacing any file
// there; the table is not left open. False on an empty path, bad fields (see
// BuildLayout), or a file that cannot be created or written.
bool CreateTable(const std::string& path, const std::vector<FieldSpec>& fields);

// Opens a table file for reading and writing (shared with other handles), adds
// it to the open tables and makes it current with its first record current.
// While the whole file is locked it checks the header and descriptors and
// repairs the length: a count above the complete records present is lowered,
// and bytes after the last counted record are cut off. False (nothing changed,
// the file untouched unless it passed the checks) on an empty path, an alias
// that is not a valid name, a path already open (case ignored, after making it
// absolute), a file that cannot be opened or locked, or one that is not a
// table file.
bool OpenTable(const std::string& path, const std::string& alias = "");

// Makes the open table found by name current: alias first, then file title,
// then full path, each from the newest table to the oldest, case ignored.
// False, the current table unchanged, when nothing matches.
bool SelectTable(const std::string& name);

// Makes the current table's first record current. False without a current
// table. The file is not touched.
bool GoToFirstRecord();

// The current table's record count, read from the file while byte 16 is
// locked; a lock held by another handle is waited for up to 2000 ms. 0 when
// there is no current table or the count cannot be read.
int32_t RecordCount();

// Appends one record to the current table: values in field order, the first
// min(values, fields) used, missing or absent ones left zero. A value of a
// kind that does not fit its field fails before anything is locked or
// written. Fails at once when another handle holds byte 16 or the new slot.
// The record counts from the moment the new count is written; a record
// written without its count is cut off by the next OpenTable.
bool AddRecord(const std::vector<TableValue>& values);

// Closes the open table found by name (as SelectTable), or the current one for
// an empty name; does nothing when no table matches. Releases its locks and
// its file; nothing is written. Closing the current table leaves none.
void CloseTable(const std::string& name = "");

// Closes every open table; afterwards there is no current table.
void CloseAllTables();

}  // namespace uninstall_log
