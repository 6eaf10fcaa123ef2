#include "platform/resources.h"

#include <windows.h>

#include <vector>

#include "platform/files.h"

namespace platform {

ResourceBytes find_rcdata(unsigned id) {
  ResourceBytes bytes;
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!found) return bytes;
  DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return bytes;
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

// Copies size bytes at offset of the running program's file to a new or
// truncated file at path; false on any failure (path may then be partial).
bool copy_from_program_file(int64_t offset, uint32_t size, const std::string& path, bool* program_readable) {
  *program_readable = false;
  wchar_t program[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return false;
  HANDLE in = CreateFileW(program, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER position;
  position.QuadPart = offset;
  if (!SetFilePointerEx(in, position, nullptr, FILE_BEGIN)) {
    CloseHandle(in);
    return false;
  }
  *program_readable = true;
  HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = out != INVALID_HANDLE_VALUE;
  std::vector<uint8_t> buffer(64 * 1024);
  for (uint32_t left = size; ok && left > 0;) {
    const DWORD piece = left < buffer.size() ? left : static_cast<DWORD>(buffer.size());
    DWORD got = 0, wrote = 0;
    if (!ReadFile(in, buffer.data(), piece, &got, nullptr) || got != piece) {
      *program_readable = false;
      ok = false;
    } else if (!WriteFile(out, buffer.data(), piece, &wrote, nullptr) || wrote != piece) {
      ok = false;
    }
    left -= piece;
  }
  if (out != INVALID_HANDLE_VALUE && !CloseHandle(out)) ok = false;
  CloseHandle(in);
  return ok;
}

}  // namespace

bool write_rcdata_to_file(unsigned id, const std::string& path) {
  const ResourceBytes bytes = find_rcdata(id);
  if (!bytes.data || path.empty()) return false;
  const int64_t offset = file_offset_of(bytes.data, bytes.size);
  bool program_readable = false;
  if (offset >= 0 && copy_from_program_file(offset, bytes.size, path, &program_readable)) return true;
  // Only a program file that could not be read falls back to the image; a
  // destination that cannot be written fails the same way from either.
  if (program_readable) return false;
  return write_file(path, bytes.data, bytes.size);
}

}  // namespace platform
