/*
 * Unpacks a ZIP archive with plain Win32 file calls and raw zlib. It finds the end record in the
 * file's tail, then reads and parses the central directory and checks each entry's span through
 * the setup's platform zip helpers. Only then does it walk the entries in directory order, making
 * folders or writing files through two 64 KB buffers. Nothing it writes is checked afterwards.
 */
#include "floor_unpack.h"

#include <windows.h>
#include <zlib.h>

#include <vector>

#include "platform/lead_bytes.h"
#include "platform/zip_format.h"

namespace bench {

namespace {

constexpr DWORD kBufferSize = 64 * 1024;

// Seeks, then reads; true only when exactly count bytes arrive, so a read cut short by the end of
// the file counts as a failure.
bool read_at(HANDLE file, uint32_t offset, void* buffer, DWORD count) {
  LARGE_INTEGER position;
  position.QuadPart = offset;
  DWORD got = 0;
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && ReadFile(file, buffer, count, &got, nullptr) &&
         got == count;
}

}  // namespace

int floor_unpack(const std::string& archive, const std::string& destination) {
  namespace zip = platform::zip;
  HANDLE file = CreateFileA(archive.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  const DWORD size = GetFileSize(file, nullptr);
  // The end record is searched for only in the last kEndRecordSearchSpan bytes, or in the whole
  // file when it is smaller.
  const DWORD tail_size = size < zip::kEndRecordSearchSpan ? size : static_cast<DWORD>(zip::kEndRecordSearchSpan);
  std::vector<uint8_t> tail(tail_size);
  zip::EndOfCentralDirectory end;
  std::vector<zip::CentralEntry> entries;
  std::vector<uint8_t> directory;
  bool ok = read_at(file, size - tail_size, tail.data(), tail_size) &&
            zip::find_end_record(tail.data(), tail.size(), &end);
  // A directory that does not lie inside the file (a ZIP64 archive's end
  // record says 0xFFFFFFFF), or entries whose spans overlap or run past it,
  // are refused before anything is allocated or written, as the setup's
  // component refuses them (platform/zip_unpack.cpp).
  ok = ok && static_cast<uint64_t>(end.directory_offset) + end.directory_size <= size;
  if (ok) {
    directory.resize(end.directory_size);
    std::vector<uint64_t> limits;
    ok = read_at(file, end.directory_offset, directory.data(), end.directory_size) &&
         zip::parse_central_directory(directory.data(), directory.size(), end.entry_count, &entries) &&
         zip::plan_entry_limits(entries, end.directory_offset, end.directory_size, size, &limits);
  }
  if (!ok) {
    CloseHandle(file);
    return -1;
  }

  std::vector<uint8_t> in(kBufferSize), out(kBufferSize);
  int written = 0;
  for (const zip::CentralEntry& entry : entries) {
    std::string target = destination + zip::to_windows_separators(entry.name, platform::gbk_lead_bytes());
    if (entry.is_directory()) {
      CreateDirectoryA(target.c_str(), nullptr);
      ++written;
      continue;
    }
    uint8_t header[zip::kLocalHeaderFixedSize];
    // A failure on one entry ends the walk with break, so the result is the count written so far
    // rather than -1.
    if (!read_at(file, entry.local_header_offset, header, sizeof header)) break;
    const size_t header_size = zip::local_header_total_size(header, sizeof header);
    HANDLE target_file = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (target_file == INVALID_HANDLE_VALUE) break;
    LARGE_INTEGER position;
    // The data follows the local header's own name and extra fields, whose lengths come from the
    // local header itself and not from the central entry.
    position.QuadPart = entry.local_header_offset + header_size;
    SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    uint32_t remaining = entry.compressed_size;
    DWORD count = 0;
    if (entry.method == zip::kMethodStored) {
      while (remaining > 0) {
        const DWORD piece = remaining < kBufferSize ? remaining : kBufferSize;
        if (!ReadFile(file, in.data(), piece, &count, nullptr) || count != piece) break;
        WriteFile(target_file, in.data(), piece, &count, nullptr);
        remaining -= piece;
      }
    } else {
      z_stream stream = {};
      // A negative window size makes zlib read raw deflate data, with no zlib header or checksum,
      // as ZIP entries store it.
      inflateInit2(&stream, -MAX_WBITS);
      int result = Z_OK;
      // Z_STREAM_END ends the loop. So does Z_BUF_ERROR, which inflate returns once the input is
      // used up without an end being found.
      while (result == Z_OK) {
        if (stream.avail_in == 0 && remaining > 0) {
          const DWORD piece = remaining < kBufferSize ? remaining : kBufferSize;
          if (!ReadFile(file, in.data(), piece, &count, nullptr) || count != piece) break;
          remaining -= piece;
          stream.next_in = in.data();
          stream.avail_in = piece;
        }
        stream.next_out = out.data();
        stream.avail_out = kBufferSize;
        result = inflate(&stream, Z_NO_FLUSH);
        // Whatever part of the 64 KB buffer this call filled is written out at once, before the
        // buffer is reused.
        const DWORD produced = kBufferSize - stream.avail_out;
        if (produced) WriteFile(target_file, out.data(), produced, &count, nullptr);
      }
      inflateEnd(&stream);
    }
    CloseHandle(target_file);
    ++written;
  }
  CloseHandle(file);
  return written;
}

}  // namespace bench
