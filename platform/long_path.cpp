#include "platform/long_path.h"

#include <windows.h>

#include <vector>

#include "platform/inside_folder.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

bool is_drive_root_form(const std::wstring& p) {
  return p.size() >= 3 && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z')) && p[1] == L':' &&
         p[2] == L'\\';
}

bool exists(const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

// GetLongPathNameW of an existing path.
bool long_name_of(const std::wstring& p, std::wstring* out) {
  std::vector<wchar_t> buffer(MAX_PATH * 2);
  DWORD n = GetLongPathNameW(p.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  if (n >= buffer.size()) {
    buffer.resize(n + 1);
    n = GetLongPathNameW(p.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  }
  if (n == 0 || n >= buffer.size()) return false;
  out->assign(buffer.data(), n);
  return true;
}

// The final path of an existing entry opened as itself, in "X:\..." form.
bool final_name_of(const std::wstring& p, std::wstring* out) {
  HANDLE h = CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::wstring path = real_place_of_handle(h);
  CloseHandle(h);
  if (path.empty()) return false;
  // A volume GUID or network form is no spelling the callers compare.
  if (!is_drive_root_form(path)) return false;
  out->swap(path);
  return true;
}

// form(existing part) + the rest, for the longest existing part below the
// drive; the path unchanged when there is none or form fails.
template <typename Form>
std::string with_existing_part_as(const std::string& path, Form form) {
  std::wstring wide;
  if (!gbk_to_wide(path, &wide) || !is_drive_root_form(wide)) return path;
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  const bool trailing = wide.back() == L'\\';
  while (wide.size() > 3 && wide.back() == L'\\') wide.pop_back();
  std::wstring head = wide, rest;
  while (head.size() > 3 && !exists(head)) {
    const size_t slash = head.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash < 3) return path;  // nothing below the drive exists
    rest = head.substr(slash) + rest;
    head.erase(slash);
    while (head.size() > 3 && head.back() == L'\\') head.pop_back();
  }
  if (head.size() <= 3) return path;
  std::wstring named;
  if (!form(head, &named)) return path;
  while (named.size() > 3 && named.back() == L'\\') named.pop_back();
  std::wstring whole = named + rest;
  if (trailing && whole.back() != L'\\') whole += L'\\';
  std::string out;
  if (!wide_to_gbk(whole, &out)) return path;
  return out;
}

}  // namespace

std::string long_name_path(const std::string& path) { return with_existing_part_as(path, long_name_of); }

std::string real_long_path(const std::string& path) {
  const std::string real = with_existing_part_as(path, final_name_of);
  return real != path ? real : long_name_path(path);
}

}  // namespace platform
