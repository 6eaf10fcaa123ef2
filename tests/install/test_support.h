#pragma once
// Small helpers the install tests share: fresh folders, file and registry
// reads, the uninstall log read back, and a view that records what the
// install actions show.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "install/shortcuts.h"
#include "install/unpack.h"
#include "platform/files.h"
#include "uninstall_log/table_format.h"

namespace test_support {

// A new, empty folder under the temporary folder, ending with a backslash.
inline std::string fresh_folder(const std::string& name) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  std::string path = std::string(temp) + "install_tests_" + std::to_string(GetCurrentProcessId()) + "_" + name;
  platform::delete_directory(path);
  platform::create_folder_path(path);
  return path + "\\";
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline uninstall_log::ParsedTable read_log(const std::string& path) {
  uninstall_log::ParsedTable table;
  std::string error;
  EXPECT_TRUE(uninstall_log::ParseTable(read_file(path), &table, &error)) << error;
  return table;
}

// One record of the uninstall log as (id, path, kind).
struct LogRecord {
  int64_t id;
  std::string path;
  int64_t kind;
  bool operator==(const LogRecord& o) const { return id == o.id && path == o.path && kind == o.kind; }
};
inline std::ostream& operator<<(std::ostream& os, const LogRecord& r) {
  return os << "(" << r.id << ", " << r.path << ", " << r.kind << ")";
}

inline std::vector<LogRecord> log_records(const std::string& path) {
  const uninstall_log::ParsedTable t = read_log(path);
  std::vector<LogRecord> out;
  if (t.fields.size() != 3) return out;
  for (const std::string& r : t.records) {
    out.push_back({uninstall_log::FieldInt(r, t.fields[0]), uninstall_log::FieldText(r, t.fields[1]),
                   uninstall_log::FieldInt(r, t.fields[2])});
  }
  return out;
}

// A REG_SZ value, or empty when the key or value is missing.
inline std::string registry_text(HKEY root, const std::string& key, const char* value) {
  char buf[1024];
  DWORD size = sizeof buf;
  if (RegGetValueA(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) return "";
  return buf;
}

// The target of a .lnk file read back through IShellLinkA; empty on failure.
inline std::string shortcut_target(const std::string& link) {
  std::string result;
  IShellLinkA* shell_link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&shell_link))))
    return result;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
    if (SUCCEEDED(file->Load(wide, STGM_READ))) {
      char target[MAX_PATH] = "";
      if (SUCCEEDED(shell_link->GetPath(target, sizeof target, nullptr, SLGP_RAWPATH))) result = target;
    }
    file->Release();
  }
  shell_link->Release();
  return result;
}

// Records every line and progress step the install actions show.
struct RecordingView : install::UnpackView, install::LineView {
  std::vector<std::string> lines;
  std::vector<int> positions;
  int minimum = -1, maximum = -1;
  void add_line(const std::string& text) override { lines.push_back(text); }
  void set_progress_range(int lo, int hi) override { minimum = lo, maximum = hi; }
  void set_progress(int position) override { positions.push_back(position); }
};

// COM on the test's thread, as the setup has it on its interface thread.
struct ComScope {
  ComScope() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComScope() { CoUninitialize(); }
};

}  // namespace test_support
