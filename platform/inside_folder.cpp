#include "platform/inside_folder.h"

#include <windows.h>

#include <vector>

#include "platform/lead_bytes.h"
#include "platform/os_error.h"
#include "platform/wide_text.h"

namespace platform {

namespace {


bool same_text_ignoring_case(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                      b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// Opens path as itself (a link not followed), for reading its attributes.
HANDLE open_as_itself(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool is_missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// One level, opened: a real folder lying at expected, or why not.
LevelCheck check_open_level(HANDLE h, const std::wstring& expected) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(h, &info)) return LevelCheck::kFailed;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return LevelCheck::kLink;
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return LevelCheck::kNotFolder;
  if (!same_text_ignoring_case(real_place_of_handle(h), expected)) return LevelCheck::kElsewhere;
  return LevelCheck::kInside;
}

// Opens the level at expected (making it first when missing and asked to)
// and checks it.
LevelCheck check_level(const std::wstring& expected, bool make_missing, DWORD* error) {
  HANDLE h = open_as_itself(expected);
  if (h == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    if (!is_missing(*error)) return LevelCheck::kFailed;
    if (!make_missing) return LevelCheck::kMissing;
    // Made by someone else meanwhile: found, and checked as any found level.
    if (!CreateDirectoryW(expected.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      *error = GetLastError();
      return LevelCheck::kFailed;
    }
    h = open_as_itself(expected);
    if (h == INVALID_HANDLE_VALUE) {
      *error = GetLastError();
      return LevelCheck::kFailed;
    }
  }
  const LevelCheck check = check_open_level(h, expected);
  *error = check == LevelCheck::kFailed ? GetLastError() : ERROR_SUCCESS;
  CloseHandle(h);
  return check;
}

const char* refusal_text(LevelCheck check) {
  switch (check) {
    case LevelCheck::kLink:
      return "是链接或连接点，不写入其中";
    case LevelCheck::kElsewhere:
      return "实际位置不在目标文件夹中（经过链接），不写入其中";
    case LevelCheck::kNotFolder:
      return "不是文件夹";
    default:
      return "";
  }
}

}  // namespace

std::string real_folder_place(const std::string& folder) {
  HANDLE h = CreateFileW(wide_name(folder).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    trace_os_failure("CreateFileW", folder, error);
    SetLastError(error);
    return std::string();
  }
  std::wstring place = real_place_of_handle(h);
  const DWORD error = GetLastError();
  CloseHandle(h);
  // "D:\" keeps its backslash; any other place has none at its end.
  std::string out;
  if (place.empty() || !wide_to_gbk(place, &out)) {
    const DWORD code = place.empty() ? error : ERROR_NO_UNICODE_TRANSLATION;
    trace_os_failure("GetFinalPathNameByHandleW", folder, code);
    SetLastError(code);
    return std::string();
  }
  return out;
}

std::string place_below(const std::string& real_root, const std::string& relative) {
  const LeadBytes& rule = gbk_lead_bytes();
  // Whether text's last character (not a trail byte 0x5C of a double-byte
  // one, as in "淺") is a backslash.
  auto ends_with_separator = [&rule](const std::string& text) {
    size_t last_char = std::string::npos;
    for (size_t i = 0; i < text.size(); i += rule.char_length(text, i)) last_char = i;
    return last_char != std::string::npos && text.size() - last_char == 1 && text.back() == '\\';
  };
  // The root ends with a backslash only as "D:\".
  std::string out = real_root;
  if (!ends_with_separator(out)) out.push_back('\\');
  out += relative;
  // A trailing separator of relative is dropped (a folder's real place has none).
  if (out.size() > 3 && ends_with_separator(out)) out.pop_back();
  return out;
}

LevelCheck walk_levels_inside(const std::string& real_root, const std::string& relative, bool make_missing,
                              std::string* level, uint32_t* os_error) {
  const LeadBytes& rule = gbk_lead_bytes();
  std::vector<size_t> ends;
  for (size_t i = 0; i < relative.size();) {
    const size_t length = rule.char_length(relative, i);
    if (length == 1 && relative[i] == '\\' && i > 0) ends.push_back(i);
    i += length;
  }
  if (!relative.empty() && (ends.empty() || ends.back() != relative.size() - 1)) ends.push_back(relative.size());
  for (size_t end : ends) {
    const std::string place = place_below(real_root, relative.substr(0, end));
    DWORD error = ERROR_SUCCESS;
    const LevelCheck check = check_level(wide_name(place), make_missing, &error);
    if (check == LevelCheck::kInside) continue;
    if (level) *level = place;
    if (check == LevelCheck::kFailed) {
      trace_os_failure("CreateFileW", place, error);
    } else if (check != LevelCheck::kMissing) {
      trace_failure("解压", place, refusal_text(check));
      error = ERROR_ACCESS_DENIED;
    } else {
      error = ERROR_PATH_NOT_FOUND;
    }
    if (os_error) *os_error = error;
    SetLastError(error);
    return check;
  }
  return LevelCheck::kInside;
}

std::wstring real_place_of_handle(void* handle) {
  HANDLE h = static_cast<HANDLE>(handle);
  std::vector<wchar_t> buffer(MAX_PATH * 2);
  DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n >= buffer.size()) {
    buffer.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  if (n == 0 || n >= buffer.size()) return std::wstring();
  std::wstring path(buffer.data(), n);
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\" + path.substr(7);
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
  return path;
}

bool handle_lies_at(void* handle, const std::string& expected) {
  const std::wstring real = real_place_of_handle(handle);
  if (same_text_ignoring_case(real, wide_name(expected))) return true;
  trace_failure("解压", expected, real.empty() ? "无法读取文件的实际位置" : "实际位于 " + gbk_text(real) + "（经过链接）");
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

}  // namespace platform
