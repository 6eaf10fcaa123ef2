#include "platform/zip_unpack.h"

#include <zlib.h>

#include "platform/text.h"

namespace platform::zip {

namespace {

// Bytes read and written per call: as large as the least a Win32 unpacker
// uses, so the extraction makes no more system calls than it must.
constexpr uint32_t kPieceSize = 64 * 1024;
// Temporary names tried in a folder before the entry gives up: each one that
// exists (a leftover, another entry's name) costs one more try.
constexpr int kTemporaryNameTries = 100;

// What every entry of one extraction reuses: the two buffers and the raw
// inflate state (reset per entry rather than made anew).
struct Scratch {
  Scratch() : in_buf(kPieceSize), out_buf(kPieceSize) { inflating = inflateInit2(&zs, -MAX_WBITS) == Z_OK; }
  ~Scratch() {
    if (inflating) inflateEnd(&zs);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::vector<uint8_t> in_buf, out_buf;
  z_stream zs = {};
  bool inflating = false;
};

// What was wrong with an entry's data, as the trace says it.
constexpr char kEncrypted[] = "条目已加密";
constexpr char kUnknownMethod[] = "不支持的压缩方法";
constexpr char kStoredSizes[] = "未压缩条目的两个大小不同";
constexpr char kBadLocalHeader[] = "本地文件头有误";
constexpr char kBeyondSpan[] = "数据超出条目的范围";
constexpr char kBadCompressedData[] = "压缩数据有误";
constexpr char kTruncated[] = "压缩数据不完整";
constexpr char kTooLong[] = "数据多于声明的大小";
constexpr char kTooShort[] = "数据少于声明的大小";
constexpr char kCrcMismatch[] = "CRC-32 不符";
constexpr char kUnsafeName[] = "名称不安全";
constexpr char kFileNameIsFolder[] = "文件条目的名称以分隔符结尾";
constexpr char kSharedBytes[] = "条目的数据相互重叠或在目录之外";

// Writes the data of a checked file entry that starts at data_offset to the
// open output file; false on any read, inflate, write, size or CRC-32 fault,
// *cause then naming a fault of the data (left alone when a file call failed).
bool copy_data(UnpackFiles& files, const CentralEntry& entry, uint64_t data_offset, Scratch& scratch,
               const char** cause) {
  std::vector<uint8_t>& in_buf = scratch.in_buf;
  std::vector<uint8_t>& out_buf = scratch.out_buf;
  uint32_t remaining = entry.compressed_size;
  uint64_t produced_total = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  uint64_t read_offset = data_offset;

  auto read_piece = [&](uint32_t piece) {
    const bool ok = files.read_archive(read_offset, in_buf.data(), piece);
    read_offset += piece;
    remaining -= piece;
    return ok;
  };
  // Output beyond the declared size fails at once, so a lying entry cannot
  // write more than it declares.
  auto write_piece = [&](const uint8_t* data, uint32_t count) {
    produced_total += count;
    if (produced_total > entry.uncompressed_size) {
      *cause = kTooLong;
      return false;
    }
    crc = crc32(crc, data, count);
    return files.write_file(data, count);
  };

  bool ok = true;
  if (entry.method == kMethodStored) {
    while (ok && remaining > 0) {
      const uint32_t piece = remaining < kPieceSize ? remaining : kPieceSize;
      ok = read_piece(piece) && write_piece(in_buf.data(), piece);
    }
  } else {
    z_stream& zs = scratch.zs;
    ok = scratch.inflating && inflateReset(&zs) == Z_OK;
    int ret = Z_OK;
    while (ok && ret != Z_STREAM_END) {
      if (zs.avail_in == 0 && remaining > 0) {
        const uint32_t piece = remaining < kPieceSize ? remaining : kPieceSize;
        if (!read_piece(piece)) {
          ok = false;
          break;
        }
        zs.next_in = in_buf.data();
        zs.avail_in = piece;
      }
      zs.next_out = out_buf.data();
      zs.avail_out = kPieceSize;
      ret = inflate(&zs, Z_NO_FLUSH);
      if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) {
        *cause = kBadCompressedData;
        ok = false;
        break;
      }
      const uint32_t produced = kPieceSize - zs.avail_out;
      if (produced && !write_piece(out_buf.data(), produced)) {
        ok = false;
        break;
      }
      // No input left and the stream unfinished: the data is truncated.
      if (ret != Z_STREAM_END && produced == 0 && zs.avail_in == 0 && remaining == 0) {
        *cause = kTruncated;
        ok = false;
      }
    }
  }
  if (!ok) return false;
  if (produced_total != entry.uncompressed_size) {
    *cause = kTooShort;
    return false;
  }
  if (crc != entry.crc32) {
    *cause = kCrcMismatch;
    return false;
  }
  return true;
}

// Unpacks one file entry to target; false on any fault, target then as it
// was. A target that does not exist yet is written in place (and deleted
// again on a fault); one that exists is replaced through a temporary file in
// its folder, moved over it only when the data are complete and right, unless
// keep answers true for it (it is then left as it is).
// *cause names a fault of the data, as copy_data's.
bool unpack_file(UnpackFiles& files, const CentralEntry& entry, uint64_t limit, const std::string& target,
                 Scratch& scratch, const KeepTarget& keep, const char** cause) {
  auto fault = [cause](const char* what) {
    *cause = what;
    return false;
  };
  if (entry.is_encrypted()) return fault(kEncrypted);
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) return fault(kUnknownMethod);
  if (entry.method == kMethodStored && entry.compressed_size != entry.uncompressed_size) return fault(kStoredSizes);

  uint8_t fixed[kLocalHeaderFixedSize];
  if (!files.read_archive(entry.local_header_offset, fixed, sizeof fixed)) return false;
  const size_t header = local_header_total_size(fixed, sizeof fixed);
  if (header == 0) return fault(kBadLocalHeader);
  const uint64_t data_offset = static_cast<uint64_t>(entry.local_header_offset) + header;
  // The real header may be longer than the least plan_entry_limits assumed.
  if (data_offset + entry.compressed_size > limit) return fault(kBeyondSpan);

  // Nothing there to keep: the new file is the target itself, which saves
  // the rename (the commonest case, a fresh installation).
  UnpackFiles::Created created = files.create_new_file(target);
  if (created == UnpackFiles::Created::kFailed) return false;
  if (created == UnpackFiles::Created::kCreated) {
    bool ok = copy_data(files, entry, data_offset, scratch, cause);
    if (!files.close_file(ok, entry.dos_date, entry.dos_time)) ok = false;
    if (!ok) files.delete_file(target);
    return ok;
  }

  // Something stands there: it may be one to keep.
  if (keep && keep(target, entry)) return true;

  // The target's name with ".~0", ".~1"... appended: in the same folder (so
  // the move is a rename), never the target itself.
  std::string temporary;
  for (int n = 0; n < kTemporaryNameTries && created == UnpackFiles::Created::kExists; ++n) {
    temporary = target + ".~" + std::to_string(n);
    created = files.create_new_file(temporary);
  }
  if (created != UnpackFiles::Created::kCreated) return false;

  bool ok = copy_data(files, entry, data_offset, scratch, cause);
  if (!files.close_file(ok, entry.dos_date, entry.dos_time)) ok = false;
  // Only complete, right data replace what was there.
  if (ok) ok = files.replace_file(temporary, target);
  if (!ok) files.delete_file(temporary);
  return ok;
}

}  // namespace

bool read_directory(UnpackFiles& files, uint64_t archive_size, EndOfCentralDirectory* end,
                    std::vector<CentralEntry>* entries) {
  if (archive_size < kEndRecordFixedSize) return false;
  uint8_t signature[4];
  if (!files.read_archive(0, signature, 4) ||
      !(signature[0] == 0x50 && signature[1] == 0x4B && signature[2] == 0x03 && signature[3] == 0x04))
    return false;
  const uint64_t tail_size = archive_size < kEndRecordSearchSpan ? archive_size : kEndRecordSearchSpan;
  std::vector<uint8_t> tail(static_cast<size_t>(tail_size));
  if (!files.read_archive(archive_size - tail_size, tail.data(), static_cast<uint32_t>(tail_size))) return false;
  if (!find_end_record(tail.data(), tail.size(), end)) return false;
  if (static_cast<uint64_t>(end->directory_offset) + end->directory_size > archive_size) return false;
  std::vector<uint8_t> directory(end->directory_size);
  if (end->directory_size && !files.read_archive(end->directory_offset, directory.data(), end->directory_size))
    return false;
  return parse_central_directory(directory.data(), directory.size(), end->entry_count, entries);
}

bool unpack_entries(UnpackFiles& files, const EndOfCentralDirectory& end, uint64_t archive_size,
                    const std::vector<CentralEntry>& entries, const std::string& destination,
                    const LeadBytes& rule, const EntryDone& entry_done, UnpackFault* fault,
                    const KeepTarget& keep) {
  UnpackFault ignored;
  UnpackFault& why = fault ? *fault : ignored;
  why = UnpackFault();
  auto stop = [&why](const CentralEntry* entry, const char* cause) {
    why.entry = entry ? entry->name : std::string();
    why.cause = cause;
    return false;
  };
  // Every name and span is checked before anything is written, so a hostile
  // archive leaves no partial installation behind.
  for (const CentralEntry& entry : entries) {
    // Names are GBK on every system: bytes that are not name nothing for sure.
    if (!is_gbk_text(entry.name) || !is_safe_entry_name(entry.name, rule)) return stop(&entry, kUnsafeName);
    // A file entry whose name ends in a separator names no file.
    const std::string name = to_windows_separators(entry.name, rule);
    if (!entry.is_directory() && last_backslash_position(name, rule) == name.size() - 1)
      return stop(&entry, kFileNameIsFolder);
  }
  std::vector<uint64_t> limits;
  if (!plan_entry_limits(entries, end.directory_offset, end.directory_size, archive_size, &limits))
    return stop(nullptr, kSharedBytes);

  Scratch scratch;
  const size_t n = entries.size();
  for (size_t i = 0; i < n; ++i) {
    const CentralEntry& entry = entries[i];
    std::string target = destination + to_windows_separators(entry.name, rule);
    bool ok;
    const char* cause = nullptr;
    if (entry.is_directory()) {
      if (last_backslash_position(target, rule) != target.size() - 1) target.push_back('\\');
      ok = files.make_folders(target);
    } else {
      ok = unpack_file(files, entry, limits[i], target, scratch, keep, &cause);
    }
    if (!ok) return stop(&entry, cause);
    if (entry_done) entry_done(target, i, n);
  }
  return true;
}

}  // namespace platform::zip
