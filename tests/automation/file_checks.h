#pragma once
// File reads for test assertions, shared by every test program.
#include <windows.h>

#include <string>
#include <vector>

namespace file_checks {

// The whole content of a file, or "<missing>" when it cannot be opened (so a
// missing file never compares equal to an empty one).
inline std::string read_file(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string out;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(h);
  return out;
}

inline bool is_folder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

inline bool is_file(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Appends every path below folder (which ends with a backslash) to out,
// folders with a final backslash, each folder before what it holds.
inline void list_tree(const std::string& folder, std::vector<std::string>* out) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out->push_back(folder + name + "\\");
      list_tree(folder + name + "\\", out);
    } else {
      out->push_back(folder + name);
    }
  } while (FindNextFileA(h, &data));
  FindClose(h);
}

}  // namespace file_checks
