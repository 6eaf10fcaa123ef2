/*
 * Tells whether a file on disk holds exactly the bytes an archive entry would write. The entry is
 * opened as itself, and its size is checked before anything is read, so a file of the wrong size
 * costs no read. Only a match in size leads to reading exactly expected_size bytes through zlib's
 * crc32.
 */
#include "platform/file_crc.h"

#include <windows.h>

#include <vector>

#include "platform/os_error.h"
#include "platform/wide_text.h"
#include <zlib.h>

namespace platform {

bool file_matches_size_and_crc32(const std::string& path, uint64_t expected_size, uint32_t expected_crc32) {
  HANDLE file = CreateFileW(wide_name(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    trace_os_failure("CreateFileW", path, GetLastError());
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  // A link or a folder opened as itself counts as a mismatch, as does any size other than the
  // expected one. In those cases the buffer stays empty and the loop never runs.
  bool same = GetFileInformationByHandle(file, &info) &&
              !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
              ((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) == expected_size;
  uLong crc = crc32(0L, Z_NULL, 0);
  std::vector<unsigned char> buffer(same ? 64 * 1024 : 0);
  // Reads at most 64 KB a pass. For example, 150,000 bytes are read as 65,536, 65,536 and then
  // 18,928.
  for (uint64_t left = expected_size; same && left > 0;) {
    const DWORD want = left < buffer.size() ? static_cast<DWORD>(left) : static_cast<DWORD>(buffer.size());
    DWORD got = 0;
    // A read shorter than asked means the file changed after its size was checked, so it is not
    // the expected content.
    if (!ReadFile(file, buffer.data(), want, &got, nullptr) || got != want) {
      trace_os_failure("ReadFile", path, GetLastError());
      same = false;
      break;
    }
    crc = crc32(crc, buffer.data(), got);
    left -= got;
  }
  CloseHandle(file);
  // An empty file matches only when expected_crc32 equals crc32 over no bytes, because the loop is
  // skipped for it.
  return same && static_cast<uint32_t>(crc) == expected_crc32;
}

}  // namespace platform
