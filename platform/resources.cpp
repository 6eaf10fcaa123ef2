#include "platform/resources.h"

#include <windows.h>

#include <zlib.h>

#include <functional>
#include <vector>

#include "platform/os_error.h"

namespace platform {

ResourceBytes find_rcdata(unsigned id) {
  ResourceBytes bytes;
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!found) {
    trace_os_failure("FindResourceA", "RCDATA " + std::to_string(id), GetLastError());
    return bytes;
  }
  DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) {
    trace_os_failure("LoadResource", "RCDATA " + std::to_string(id), GetLastError());
    return bytes;
  }
  bytes.data = static_cast<const uint8_t*>(data);
  bytes.size = size;
  return bytes;
}

namespace {

// Where the image bytes [data, data + size) of the running program lie in its
// file: their offset, or -1 when they are not inside one section's file data.
int64_t file_offset_of(const uint8_t* data, uint32_t size) {
  const auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  const uint64_t rva = static_cast<uint64_t>(data - base);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const uint64_t start = section->VirtualAddress;
    if (rva >= start && rva + size <= start + section->SizeOfRawData)
      return static_cast<int64_t>(section->PointerToRawData + (rva - start));
  }
  return -1;
}

// Reads size bytes at offset of the running program's file in pieces of at
// most 64 KB, handing each to take (which returns false to stop). False when
// the program's file cannot be opened or read whole, or take stopped;
// *program_readable tells the first apart.
bool read_from_program_file(int64_t offset, uint32_t size, const std::function<bool(const uint8_t*, uint32_t)>& take,
                            bool* program_readable) {
  *program_readable = false;
  wchar_t program[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return false;
  HANDLE in = CreateFileW(program, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER position;
  position.QuadPart = offset;
  bool ok = SetFilePointerEx(in, position, nullptr, FILE_BEGIN) != FALSE;
  *program_readable = ok;
  std::vector<uint8_t> buffer(64 * 1024);
  for (uint32_t left = size; ok && left > 0;) {
    const DWORD piece = left < buffer.size() ? left : static_cast<DWORD>(buffer.size());
    DWORD got = 0;
    if (!ReadFile(in, buffer.data(), piece, &got, nullptr) || got != piece) {
      *program_readable = false;
      ok = false;
    } else {
      ok = take(buffer.data(), piece);
    }
    left -= piece;
  }
  CloseHandle(in);
  return ok;
}

// Hands the resource's bytes to take, read from the program's file where it
// can be, else from the image in one piece. False when there is no such
// resource, take stopped, or the file fails while take has had some bytes.
bool read_rcdata(unsigned id, const std::function<bool()>& restart,
                 const std::function<bool(const uint8_t*, uint32_t)>& take) {
  const ResourceBytes bytes = find_rcdata(id);
  if (!bytes.data) return false;
  const int64_t offset = file_offset_of(bytes.data, bytes.size);
  bool program_readable = false;
  if (offset >= 0 && read_from_program_file(offset, bytes.size, take, &program_readable)) return true;
  // Only a program file that could not be read falls back to the image.
  if (program_readable) return false;
  return restart() && take(bytes.data, bytes.size);
}

}  // namespace

bool write_rcdata_to_file(unsigned id, const std::string& path) {
  if (path.empty()) return false;
  HANDLE out = INVALID_HANDLE_VALUE;
  // Traces the output file's call that failed; false, the last error kept.
  auto failed = [&](const char* call) {
    trace_os_failure(call, path, GetLastError());
    return false;
  };
  // (Re)creates the file empty: a fall-back to the image starts it afresh.
  auto restart = [&] {
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return out != INVALID_HANDLE_VALUE || failed("CreateFileA");
  };
  auto take = [&](const uint8_t* data, uint32_t count) {
    if (out == INVALID_HANDLE_VALUE && !restart()) return false;
    DWORD wrote = 0;
    return (WriteFile(out, data, count, &wrote, nullptr) && wrote == count) || failed("WriteFile");
  };
  bool ok = read_rcdata(id, restart, take);
  // An empty resource still makes its (empty) file.
  if (ok && out == INVALID_HANDLE_VALUE) ok = restart();
  if (out != INVALID_HANDLE_VALUE && !CloseHandle(out)) ok = failed("CloseHandle");
  return ok;
}

bool rcdata_crc32(unsigned id, uint32_t* length, uint32_t* crc) {
  uLong sum = crc32(0L, Z_NULL, 0);
  uint32_t total = 0;
  auto restart = [&] {
    sum = crc32(0L, Z_NULL, 0);
    total = 0;
    return true;
  };
  const bool ok = read_rcdata(id, restart, [&](const uint8_t* data, uint32_t count) {
    sum = crc32(sum, data, count);
    total += count;
    return true;
  });
  if (!ok) return false;
  *length = total;
  *crc = static_cast<uint32_t>(sum);
  return true;
}

}  // namespace platform
