#pragma once
// Reading the machine back after an installation, for the install tests and
// the end-to-end tests alike: registry values, shortcut targets, the uninstall
// log record by record, and unpacked trees against their archive's entries.
// Header-only; the including test links uninstall_log, platform and ole32.
#include <windows.h>
#include <shlobj.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "file_checks.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/zip_format.h"
#include "uninstall_log/table_format.h"

namespace machine_checks {

// COM on the calling thread, as the setup has it on its interface thread.
struct ComScope {
  ComScope() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComScope() { CoUninitialize(); }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
};

using file_checks::read_file;

// A REG_SZ value; empty when the key or the value is missing.
inline std::string registry_text(HKEY root, const std::string& key, const char* value) {
  char buf[1024];
  DWORD size = sizeof buf;
  if (RegGetValueA(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) return "";
  return buf;
}

// The target of a .lnk file read back through IShellLinkA; empty on failure.
// COM must be initialised on the calling thread.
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

// The records of the uninstall log at path, read as a separate uninstaller
// reads them (fields found by their descriptors).
inline std::vector<LogRecord> log_records(const std::string& path) {
  uninstall_log::ParsedTable t;
  std::string error;
  std::vector<LogRecord> out;
  EXPECT_TRUE(uninstall_log::ParseTable(read_file(path), &t, &error)) << path << ": " << error;
  if (t.fields.size() != 3) return out;
  for (const std::string& r : t.records)
    out.push_back({uninstall_log::FieldInt(r, t.fields[0]), uninstall_log::FieldText(r, t.fields[1]),
                   uninstall_log::FieldInt(r, t.fields[2])});
  return out;
}

// Where an archive entry lands under a destination folder.
inline std::string installed_path(const std::string& folder, const platform::zip::CentralEntry& e) {
  std::string name = e.name;
  std::replace(name.begin(), name.end(), '/', '\\');
  return folder + name;
}

// Every entry is on disk under folder: folders as folders, files with the
// size and CRC-32 their entry gives.
inline void expect_unpacked(const std::vector<platform::zip::CentralEntry>& entries, const std::string& folder) {
  for (const platform::zip::CentralEntry& e : entries) {
    const std::string path = installed_path(folder, e);
    if (e.is_directory()) {
      EXPECT_TRUE(file_checks::is_folder(path)) << path;
      continue;
    }
    const std::string bytes = read_file(path);
    EXPECT_EQ(bytes.size(), e.uncompressed_size) << path;
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())), e.crc32)
        << path;
  }
}

// Where page 6 puts its shortcuts for the current user, written as the setup
// writes and records them (the doubled backslash after the special folders
// included). The including test links platform.
struct ShortcutPaths {
  std::string desktop, programs, group, group_program, group_uninstall, group_help;
};
inline ShortcutPaths shortcut_paths() {
  ShortcutPaths p;
  p.desktop = platform::get_special_folder(platform::kFolderDesktop) + "\\Pelmora.lnk";
  p.programs = platform::get_special_folder(platform::kFolderPrograms) + "\\Pelmora.lnk";
  p.group = platform::get_special_folder(platform::kFolderStartMenu) + "OrvanePelmora";
  p.group_program = p.group + "\\Pelmora.lnk";
  p.group_uninstall = p.group + "\\卸载Pelmora.lnk";
  p.group_help = p.group + "\\软件使用帮助.lnk";
  return p;
}

// The same in the all-users folders (/ALLUSERS), written as the setup writes them.
inline ShortcutPaths common_shortcut_paths() {
  ShortcutPaths p;
  p.desktop = platform::get_special_folder(platform::kFolderCommonDesktop) + "\\Pelmora.lnk";
  p.programs = platform::get_special_folder(platform::kFolderCommonPrograms) + "\\Pelmora.lnk";
  p.group = platform::get_special_folder(platform::kFolderCommonStartMenu) + "OrvanePelmora";
  p.group_program = p.group + "\\Pelmora.lnk";
  p.group_uninstall = p.group + "\\卸载Pelmora.lnk";
  p.group_help = p.group + "\\软件使用帮助.lnk";
  return p;
}

// The demo driver package: its ODBC registry key, and the driver file and
// registry value it installs.
constexpr char kDemoDriverKey[] = "SOFTWARE\\ODBC\\ODBCINST.INI\\Orvane Demo ODBC 5.1 Driver";

inline std::string demo_driver_file() {
  char program_files[MAX_PATH] = "";
  GetEnvironmentVariableA("ProgramFiles", program_files, sizeof program_files);
  return std::string(program_files) + "\\Orvane Demo ODBC 5.1\\odbcdemo5.dll";
}

inline std::string demo_driver_registered() { return registry_text(HKEY_LOCAL_MACHINE, kDemoDriverKey, "Driver"); }

// Removes the demo driver package, so a test starts from a machine without it.
inline void uninstall_demo_driver() {
  platform::run_program(platform::system_folder() + "msiexec.exe /x {633BB889-9FE2-47F5-A81E-9010961239A5} /qn",
                        true, platform::kShowHidden);
}

}  // namespace machine_checks
