#include "uninstall_log/table_engine.h"

#include <algorithm>
#include <limits>
#include <random>

#include "platform/lead_bytes.h"
#include "platform/table_file.h"

namespace uninstall_log {

namespace {

constexpr int64_t kWholeFileLength = 2147483647;
// Lock retry policy. A lock attempt that meets another handle's lock is
// retried after a sleep of 20 to 39 ms only while the caller's retry time
// lasts: 2000 ms for RecordCount, none for every other operation, which
// therefore fails at once on a conflict. Any other lock error fails at once.
constexpr int kRecordCountRetryMs = 2000;
constexpr int kNoRetry = 0;

struct HeldLock {
  int64_t offset;
  int64_t length;
  int depth;
};

struct OpenTableEntry {
  platform::TableFile file;
  std::string full_path;
  std::string title;
  std::string alias;
  TableHeader header;  // as read at opening; counts are always re-read from the file
  std::vector<FieldDescriptor> fields;
  int32_t record_length = 0;
  int64_t data_start = 0;
  int64_t current_record = 0;
  std::vector<HeldLock> locks;
};

std::vector<OpenTableEntry> g_open_tables;  // OpenTableList, oldest first
int g_current_table = -1;                   // CurrentTable

OpenTableEntry* Current() {
  if (g_current_table < 0 || g_current_table >= static_cast<int>(g_open_tables.size())) return nullptr;
  return &g_open_tables[static_cast<size_t>(g_current_table)];
}

std::minstd_rand g_retry_rng;  // seeded from the clock at its first use
bool g_retry_rng_seeded = false;

unsigned RetrySleepMs() {
  if (!g_retry_rng_seeded) {
    g_retry_rng.seed(static_cast<std::minstd_rand::result_type>(platform::MillisecondsSinceStart()));
    g_retry_rng_seeded = true;
  }
  return 20 + static_cast<unsigned>(g_retry_rng() % 20);
}

// Locks length bytes at offset on the table's handle, counting nested locks of
// one offset so only the first takes the system lock.
bool Lock(OpenTableEntry& t, int64_t offset, int64_t length, int retry_ms) {
  for (HeldLock& l : t.locks) {
    if (l.offset == offset) {
      ++l.depth;
      return true;
    }
  }
  const uint64_t deadline = platform::MillisecondsSinceStart() + static_cast<uint64_t>(retry_ms);
  for (;;) {
    platform::LockResult r = t.file.TryLock(offset, length);
    if (r == platform::LockResult::kLocked) {
      t.locks.push_back({offset, length, 1});
      return true;
    }
    if (r != platform::LockResult::kConflict || platform::MillisecondsSinceStart() >= deadline) return false;
    platform::SleepMilliseconds(RetrySleepMs());
  }
}

// Undoes one Lock of offset; the last one releases the system lock.
void Unlock(OpenTableEntry& t, int64_t offset) {
  for (size_t i = 0; i < t.locks.size(); ++i) {
    if (t.locks[i].offset != offset) continue;
    if (--t.locks[i].depth == 0) {
      t.file.Unlock(t.locks[i].offset, t.locks[i].length);
      t.locks.erase(t.locks.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
}

void ReleaseAllLocks(OpenTableEntry& t) {
  for (const HeldLock& l : t.locks) t.file.Unlock(l.offset, l.length);
  t.locks.clear();
}

// Index of the open table named by name, or -1 (see SelectTable). Paths and
// titles are in the system's code page; an alias is GBK, which is the
// system's code page wherever a Chinese alias can be typed at all.
int FindTable(const std::string& name) {
  if (name.empty()) return -1;
  const platform::LeadBytes& rule = platform::gbk_lead_bytes();
  const int n = static_cast<int>(g_open_tables.size());
  for (int i = n - 1; i >= 0; --i) {
    const std::string& alias = g_open_tables[static_cast<size_t>(i)].alias;
    if (!alias.empty() && EqualsIgnoreCase(alias, name, rule)) return i;
  }
  for (int i = n - 1; i >= 0; --i)
    if (EqualsIgnoreCase(g_open_tables[static_cast<size_t>(i)].title, name, rule)) return i;
  for (int i = n - 1; i >= 0; --i)
    if (EqualsIgnoreCase(g_open_tables[static_cast<size_t>(i)].full_path, name, rule)) return i;
  return -1;
}

// Reads the count and next serial (8 bytes at offset 16). False on a short read.
bool ReadCountAndSerial(OpenTableEntry& t, int32_t* count, int32_t* next_serial) {
  char b[8];
  if (t.file.ReadAt(kCountOffset, b, sizeof b) != static_cast<int64_t>(sizeof b)) return false;
  *count = GetInt32(b);
  *next_serial = GetInt32(b + 4);
  return true;
}

// OpenTable's steps 5 to 8 on a file whose whole length is locked.
bool CheckAndRepair(OpenTableEntry& t) {
  std::string head(kHeaderSize, '\0');
  if (t.file.ReadAt(0, &head[0], kHeaderSize) != kHeaderSize) return false;
  DecodeHeader(head, &t.header);
  if (!CheckHeader(t.header).empty()) return false;

  char count_bytes[4];
  if (t.file.ReadAt(kFieldCountOffset, count_bytes, 4) != 4) return false;
  const int32_t field_count = GetInt32(count_bytes);
  // Every field takes at least one byte of the record after the serial, so a
  // larger count is damage; refusing it also bounds the descriptor read and,
  // with CheckHeader's bound on the record length, the descriptors held.
  if (field_count < 1 || field_count > t.header.record_length - 4) return false;
  const int64_t data_start = DataStart(field_count);
  const int64_t size = t.file.Size();
  // A descriptor area beyond the file's end would be a short read; refuse it
  // before reading any of it.
  if (size < data_start) return false;
  // The descriptors are checked before the repair so that a file that is not
  // a table is refused with every byte as it was. They are read a slice at a
  // time: a damaged count may name gigabytes of them, and the first bad one
  // ends the check.
  constexpr int32_t kDescriptorsPerRead = 64;
  std::string slice(static_cast<size_t>(kDescriptorsPerRead) * kDescriptorSize, '\0');
  t.fields.clear();
  for (int32_t first = 0; first < field_count; first += kDescriptorsPerRead) {
    const int32_t n = std::min(kDescriptorsPerRead, field_count - first);
    const uint32_t bytes = static_cast<uint32_t>(n) * kDescriptorSize;
    if (t.file.ReadAt(DataStart(first), &slice[0], bytes) != static_cast<int64_t>(bytes)) return false;
    for (int32_t i = 0; i < n; ++i) {
      FieldDescriptor f = DecodeDescriptor(&slice[static_cast<size_t>(kDescriptorSize) * i]);
      if (!CheckDescriptor(f, t.header.record_length).empty()) return false;
      t.fields.push_back(f);
    }
  }
  t.record_length = t.header.record_length;
  t.data_start = data_start;

  Repair r = PlanRepair(size, data_start, t.record_length, t.header.count);
  if (r.count < t.header.count) {
    char b[4];
    PutInt32(b, r.count);
    if (!t.file.WriteAt(kCountOffset, b, 4)) return false;
    t.header.count = r.count;
  }
  if (r.length != size && !t.file.SetLength(r.length)) return false;
  return true;
}

}  // namespace

bool CreateTable(const std::string& path, const std::vector<FieldSpec>& fields) {
  if (path.empty()) return false;
  TableLayout layout;
  if (!BuildLayout(fields, &layout, nullptr)) return false;
  TableHeader header;
  header.created = platform::LocalTimeAsOleDate();
  header.record_length = layout.record_length;
  const std::string bytes = EncodeTableStart(header, layout.fields);
  platform::TableFile file;
  if (!file.CreateExclusive(path)) return false;
  return file.WriteAt(0, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool OpenTable(const std::string& path, const std::string& alias) {
  if (path.empty()) return false;
  if (!alias.empty() && !IsValidName(alias, 0)) return false;
  const std::string full = platform::FullPathName(path);
  if (full.empty()) return false;
  for (const OpenTableEntry& t : g_open_tables)
    if (EqualsIgnoreCase(t.full_path, full, platform::gbk_lead_bytes())) return false;

  OpenTableEntry t;
  if (!t.file.OpenShared(full)) return false;
  if (!Lock(t, 0, kWholeFileLength, kNoRetry)) return false;  // file closes with t
  const bool ok = CheckAndRepair(t);
  Unlock(t, 0);
  if (!ok) return false;

  t.full_path = full;
  t.title = FileTitle(full, platform::gbk_lead_bytes());
  t.alias = alias;
  t.current_record = 0;
  g_open_tables.push_back(std::move(t));
  g_current_table = static_cast<int>(g_open_tables.size()) - 1;
  return true;
}

bool SelectTable(const std::string& name) {
  const int i = FindTable(name);
  if (i < 0) return false;
  g_current_table = i;
  return true;
}

bool GoToFirstRecord() {
  OpenTableEntry* t = Current();
  if (!t) return false;
  t->current_record = 0;
  return true;
}

int32_t RecordCount() {
  OpenTableEntry* t = Current();
  if (!t) return 0;
  if (!Lock(*t, kCountOffset, 1, kRecordCountRetryMs)) return 0;
  int32_t count = 0, next_serial = 0;
  const bool read = ReadCountAndSerial(*t, &count, &next_serial);
  Unlock(*t, kCountOffset);
  return read && count > 0 ? count : 0;
}

bool AddRecord(const std::vector<TableValue>& values) {
  OpenTableEntry* t = Current();
  if (!t) return false;
  const size_t k = std::min(values.size(), t->fields.size());
  for (size_t i = 0; i < k; ++i)
    if (!ValueFitsField(values[i], t->fields[i].type)) return false;

  if (!Lock(*t, kCountOffset, 1, kNoRetry)) return false;
  bool ok = false;
  int64_t slot = -1;
  do {
    int32_t count = 0, next_serial = 0;
    if (!ReadCountAndSerial(*t, &count, &next_serial)) break;
    if (count < 0) count = 0;
    if (next_serial < 1) next_serial = 1;
    // The header's integers cannot go further.
    if (count == std::numeric_limits<int32_t>::max() || next_serial == std::numeric_limits<int32_t>::max()) break;
    const int64_t offset = t->data_start + static_cast<int64_t>(count) * t->record_length;
    if (!Lock(*t, offset, 1, kNoRetry)) break;
    slot = offset;
    std::string record;  // at most kMaxRecordLength bytes, which CheckHeader ensured at open
    if (!EncodeRecord(next_serial, t->fields, t->record_length, values, &record)) break;
    if (!t->file.WriteAt(offset, record.data(), static_cast<uint32_t>(record.size()))) break;
    char counts[8];
    PutInt32(counts, count + 1);
    PutInt32(counts + 4, next_serial + 1);
    if (!t->file.WriteAt(kCountOffset, counts, sizeof counts)) break;
    t->current_record = count;
    ok = true;
  } while (false);
  if (slot >= 0) Unlock(*t, slot);
  Unlock(*t, kCountOffset);
  return ok;
}

void CloseTable(const std::string& name) {
  const int i = name.empty() ? g_current_table : FindTable(name);
  if (i < 0 || i >= static_cast<int>(g_open_tables.size())) return;
  OpenTableEntry& t = g_open_tables[static_cast<size_t>(i)];
  ReleaseAllLocks(t);
  t.file.Close();
  g_open_tables.erase(g_open_tables.begin() + i);
  if (i == g_current_table)
    g_current_table = -1;
  else if (i < g_current_table)
    --g_current_table;
}

void CloseAllTables() {
  for (OpenTableEntry& t : g_open_tables) {
    ReleaseAllLocks(t);
    t.file.Close();
  }
  g_open_tables.clear();
  g_current_table = -1;
}

}  // namespace uninstall_log
