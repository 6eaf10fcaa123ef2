#include "platform/zip_extract.h"

#include <windows.h>
#include <zlib.h>

#include "platform/files.h"
#include "platform/text.h"

namespace platform {

namespace {

constexpr DWORD kPieceSize = 16 * 1024;

// A read-only archive file with positioned reads.
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& path) {
    handle_ = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    LARGE_INTEGER size;
    if (handle_ != INVALID_HANDLE_VALUE && GetFileSizeEx(handle_, &size)) size_ = size.QuadPart;
  }
  ~ArchiveFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE && size_ >= 0; }
  int64_t size() const { return size_; }

  // Reads exactly count bytes at offset; false on any short read.
  bool read_at(int64_t offset, void* buf, DWORD count) {
    return offset >= 0 && offset + count <= size_ && seek(offset) && read_next(buf, count);
  }
  // Moves the read position to offset.
  bool seek(int64_t offset) {
    LARGE_INTEGER pos;
    pos.QuadPart = offset;
    return SetFilePointerEx(handle_, pos, nullptr, FILE_BEGIN) != FALSE;
  }
  // Reads exactly count bytes at the current position.
  bool read_next(void* buf, DWORD count) {
    DWORD got = 0;
    return ReadFile(handle_, buf, count, &got, nullptr) && got == count;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  int64_t size_ = -1;
};

// Opens the archive's central directory. The file must start with a local
// header signature.
bool read_directory(ArchiveFile& file, std::vector<zip::CentralEntry>* entries) {
  if (!file.is_open() || file.size() < static_cast<int64_t>(zip::kEndRecordFixedSize)) return false;
  uint8_t signature[4];
  if (!file.read_at(0, signature, 4) ||
      !(signature[0] == 0x50 && signature[1] == 0x4B && signature[2] == 0x03 && signature[3] == 0x04))
    return false;
  int64_t tail_size = file.size() < static_cast<int64_t>(zip::kEndRecordSearchSpan)
                          ? file.size()
                          : static_cast<int64_t>(zip::kEndRecordSearchSpan);
  std::vector<uint8_t> tail(static_cast<size_t>(tail_size));
  if (!file.read_at(file.size() - tail_size, tail.data(), static_cast<DWORD>(tail_size))) return false;
  zip::EndOfCentralDirectory end;
  if (!zip::find_end_record(tail.data(), tail.size(), &end)) return false;
  if (static_cast<int64_t>(end.directory_offset) + end.directory_size > file.size()) return false;
  std::vector<uint8_t> directory(end.directory_size);
  if (end.directory_size && !file.read_at(end.directory_offset, directory.data(), end.directory_size)) return false;
  return zip::parse_central_directory(directory.data(), directory.size(), end.entry_count, entries);
}

void set_times(HANDLE h, uint16_t dos_date, uint16_t dos_time) {
  FILETIME local, utc;
  if (DosDateTimeToFileTime(dos_date, dos_time, &local) && LocalFileTimeToFileTime(&local, &utc))
    SetFileTime(h, &utc, &utc, &utc);
}

// Writes one file entry's data to target; false on any read, inflate, write,
// size or CRC-32 fault.
bool unpack_file(ArchiveFile& file, const zip::CentralEntry& entry, const std::string& target) {
  if (entry.is_encrypted()) return false;
  if (entry.method != zip::kMethodStored && entry.method != zip::kMethodDeflated) return false;
  if (entry.method == zip::kMethodStored && entry.compressed_size != entry.uncompressed_size) return false;

  uint8_t fixed[zip::kLocalHeaderFixedSize];
  if (!file.read_at(entry.local_header_offset, fixed, sizeof fixed)) return false;
  size_t header = zip::local_header_total_size(fixed, sizeof fixed);
  if (header == 0) return false;
  int64_t data_offset = static_cast<int64_t>(entry.local_header_offset) + static_cast<int64_t>(header);
  if (data_offset + entry.compressed_size > file.size()) return false;

  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  HANDLE out = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  // Replacing a file leaves ERROR_ALREADY_EXISTS behind; from here a data
  // fault leaves 0 and a failed write its own error.
  SetLastError(ERROR_SUCCESS);

  std::vector<uint8_t> in_buf(kPieceSize), out_buf(kPieceSize);
  uint32_t remaining = entry.compressed_size;
  uint64_t produced_total = 0;
  uLong crc = crc32(0L, Z_NULL, 0);

  bool ok = file.seek(data_offset);

  auto write_piece = [&](const uint8_t* data, DWORD count) {
    produced_total += count;
    if (produced_total > entry.uncompressed_size) return false;
    crc = crc32(crc, data, count);
    DWORD wrote = 0;
    return WriteFile(out, data, count, &wrote, nullptr) && wrote == count;
  };

  if (ok && entry.method == zip::kMethodStored) {
    while (ok && remaining > 0) {
      DWORD piece = remaining < kPieceSize ? remaining : kPieceSize;
      ok = file.read_next(in_buf.data(), piece) && write_piece(in_buf.data(), piece);
      remaining -= piece;
    }
  } else if (ok) {
    z_stream zs = {};
    ok = inflateInit2(&zs, -MAX_WBITS) == Z_OK;
    int ret = Z_OK;
    while (ok && ret != Z_STREAM_END) {
      if (zs.avail_in == 0 && remaining > 0) {
        DWORD piece = remaining < kPieceSize ? remaining : kPieceSize;
        if (!file.read_next(in_buf.data(), piece)) {
          ok = false;
          break;
        }
        remaining -= piece;
        zs.next_in = in_buf.data();
        zs.avail_in = piece;
      }
      zs.next_out = out_buf.data();
      zs.avail_out = kPieceSize;
      ret = inflate(&zs, Z_NO_FLUSH);
      if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) {
        ok = false;
        break;
      }
      DWORD produced = kPieceSize - zs.avail_out;
      if (produced && !write_piece(out_buf.data(), produced)) {
        ok = false;
        break;
      }
      // No input left and the stream unfinished: the data is truncated.
      if (ret != Z_STREAM_END && produced == 0 && zs.avail_in == 0 && remaining == 0) ok = false;
    }
    inflateEnd(&zs);
  }
  ok = ok && produced_total == entry.uncompressed_size && crc == entry.crc32;
  if (ok) set_times(out, entry.dos_date, entry.dos_time);
  if (!CloseHandle(out)) ok = false;
  const DWORD error = GetLastError();  // what stopped the entry, kept past the clean-up
  SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  // A file whose data is wrong must not stay behind looking installed.
  if (!ok) DeleteFileA(target.c_str());
  SetLastError(error);
  return ok;
}

}  // namespace

int ZipComponent::extract(const std::string& archive, const std::string& destination) {
  if (archive.empty() || destination.empty()) return -1;
  if (GetFileAttributesA(archive.c_str()) == INVALID_FILE_ATTRIBUTES) return -1;

  current_name_.clear();
  failure_os_error_ = 0;
  SetLastError(ERROR_SUCCESS);
  std::string dest = destination;
  if (last_backslash_position(dest) != dest.size() - 1) dest.push_back('\\');

  std::vector<zip::CentralEntry> entries;
  ArchiveFile file(archive);
  bool opened = create_folder_path(dest);
  if (opened) {
    SetLastError(ERROR_SUCCESS);  // folder levels that existed leave an error behind
    opened = read_directory(file, &entries);
  }
  if (!opened) {
    failure_os_error_ = GetLastError();
    fire(0);
    return 0;
  }

  // Every name is checked before anything is written, so a hostile archive
  // leaves no partial installation behind.
  bool ok = true;
  for (const zip::CentralEntry& entry : entries)
    if (!zip::is_safe_entry_name(entry.name)) ok = false;

  const size_t n = entries.size();
  for (size_t i = 0; ok && i < n; ++i) {
    const zip::CentralEntry& entry = entries[i];
    std::string target = dest + zip::to_windows_separators(entry.name);
    SetLastError(ERROR_SUCCESS);  // a data fault of this entry leaves 0
    if (entry.is_directory()) {
      if (last_backslash_position(target) != target.size() - 1) target.push_back('\\');
      ok = create_folder_path(target);
    } else {
      ok = unpack_file(file, entry, target);
    }
    if (!ok) {
      failure_os_error_ = GetLastError();
      break;
    }
    current_name_ = target;
    fire(static_cast<int>(100 * static_cast<int64_t>(i) / static_cast<int64_t>(n)));
  }
  fire(100);
  return ok ? 1 : 0;
}

bool list_archive(const std::string& path, std::vector<zip::CentralEntry>* out) {
  if (path.empty() || !out) return false;
  ArchiveFile file(path);
  return read_directory(file, out);
}

}  // namespace platform
