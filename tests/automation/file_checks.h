#pragma once
// File reads for test assertions, shared by every test program. Paths are
// GBK and reach the system through the wide calls converted by code page 936,
// so the checks mean the same under any code page the test runs with.
#include <windows.h>

#include <string>
#include <vector>

namespace file_checks {

inline std::wstring wide_path(const std::string& gbk) {
  std::wstring out(gbk.size(), L'\0');
  const int n = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), &out[0], static_cast<int>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

inline std::string gbk_name(const wchar_t* wide) {
  const int n = WideCharToMultiByte(936, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 1, '\0');
  WideCharToMultiByte(936, 0, wide, -1, &out[0], n, nullptr, nullptr);
  out.resize(out.size() - 1);
  return out;
}

// UTF-8 text (a /LOG= file's lines) in GBK; empty when it is not UTF-8.
inline std::string gbk_from_utf8(const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  return n > 0 ? gbk_name(wide.c_str()) : std::string();
}

// The whole content of a file, or "<missing>" when it cannot be opened (so a
// missing file never compares equal to an empty one).
inline std::string read_file(const std::string& path) {
  HANDLE h = CreateFileW(wide_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string out;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}

inline bool is_folder(const std::string& path) {
  DWORD a = GetFileAttributesW(wide_path(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool is_file(const std::string& path) {
  DWORD a = GetFileAttributesW(wide_path(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Appends every path below folder (which ends with a backslash) to out,
// folders with a final backslash, each folder before what it holds.
inline void list_tree(const std::string& folder, std::vector<std::string>* out) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(wide_path(folder + "*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = gbk_name(data.cFileName);
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out->push_back(folder + name + "\\");
      list_tree(folder + name + "\\", out);
    } else {
      out->push_back(folder + name);
    }
  } while (FindNextFileW(h, &data));
  FindClose(h);
}

}  // namespace file_checks
