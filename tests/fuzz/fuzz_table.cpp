// libFuzzer target over the table engine's operations (open with its check
// and repair, count, append) on arbitrary file bytes, through the in-memory
// file calls of memory_table_file.cpp. Input: a flags byte (bit 0: the file
// goes on as zeros for a 32-bit length read from the next four bytes, times
// 16; bits 1-2: how many records to append), then the file's bytes.
// Checked: a refused file stays exactly as it was; an opened one is a
// consistent table afterwards (ParseTable reads it whole, the count covers
// every record and nothing trails), a second open changes nothing, and each
// append adds one record with the next serial.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/memory_table_file.h"
#include "uninstall_log/table_engine.h"
#include "uninstall_log/table_format.h"

namespace {

using namespace uninstall_log;

const char kPath[] = "C:\\t\\uninstall.log";
constexpr int64_t kLargestChecked = int64_t{1} << 16;    // files larger are checked by their header only
constexpr int32_t kLargestAppended = 1 << 16;            // record length up to which appends are tried

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "table fault: %s\n", what);
  std::abort();
}

memory_files::File& file() { return memory_files::all()[kPath]; }

// The whole file as bytes (zeros where it is sparse).
std::string whole(const memory_files::File& f) {
  std::string bytes = f.bytes;
  bytes.resize(static_cast<size_t>(f.length), '\0');
  return bytes;
}

// Checks that the file is a repaired table; returns its header.
TableHeader check_consistent() {
  const memory_files::File& f = file();
  std::string head = f.bytes.substr(0, kHeaderSize);
  head.resize(kHeaderSize, '\0');
  TableHeader header;
  DecodeHeader(head, &header);
  if (!CheckHeader(header).empty()) fault("an opened table has a bad header");
  if (RecordCount() != header.count) fault("RecordCount differs from the header");
  if (f.length > kLargestChecked) return header;
  ParsedTable parsed;
  std::string error;
  if (!ParseTable(whole(f), &parsed, &error)) fault("an opened table does not parse");
  if (parsed.missing_records != 0 || parsed.trailing_bytes != 0) fault("the repair left the length wrong");
  if (static_cast<int64_t>(parsed.records.size()) != header.count) fault("the count does not cover the records");
  return header;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const uint8_t flags = data[0];
  int64_t sparse = 0;
  if (flags & 1) sparse = int64_t{16} * (data[1] | (data[2] << 8) | (data[3] << 16) | (uint32_t{data[4]} << 24));
  const int appends = (flags >> 1) & 3;

  CloseAllTables();
  memory_files::all().clear();
  memory_files::File& f = file();
  f.bytes.assign(reinterpret_cast<const char*>(data + 5), size - 5);
  f.length = static_cast<int64_t>(f.bytes.size()) + sparse;
  const memory_files::File before = f;

  if (!OpenTable(kPath, "log")) {
    if (!(file() == before)) fault("a refused file was changed");
    if (RecordCount() != 0) fault("a refused file became current");
    return 0;
  }
  TableHeader header = check_consistent();
  // The repair only lowers the count and cuts the end: every other byte kept.
  const std::string& after = file().bytes;
  for (size_t i = 0; i < after.size() && i < before.bytes.size(); ++i)
    if (after[i] != before.bytes[i] && (i < kCountOffset || i >= kCountOffset + 4))
      fault("the repair changed a byte it must keep");

  CloseAllTables();
  const memory_files::File repaired = file();
  if (!OpenTable(kPath) || !(file() == repaired)) fault("a second open changed the repaired table");

  if (header.record_length <= kLargestAppended) {
    for (int i = 0; i < appends; ++i) {
      const int64_t length = file().length;
      const bool added = AddRecord({});
      const TableHeader now = check_consistent();
      if (!added) {
        if (length + header.record_length <= memory_files::kWriteLimit && header.count < INT32_MAX &&
            header.next_serial < INT32_MAX)
          fault("an append that had room failed");
        break;
      }
      if (now.count != header.count + 1 || file().length != length + header.record_length)
        fault("an append did not add one record");
      if (now.next_serial != header.next_serial + 1) fault("an append did not advance the next serial");
      if (header.record_length >= 4 && GetInt32(file().bytes.data() + length) != header.next_serial)
        fault("an append did not write the next serial");
      header = now;
    }
  }
  CloseAllTables();
  return 0;
}
