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
  // Read as UTF-16 and converted by code page 936, whatever the test's own.
  wchar_t buf[1024];
  DWORD size = sizeof buf;
  const std::wstring wide_value = value ? file_checks::wide_path(value) : std::wstring();
  if (RegGetValueW(root, file_checks::wide_path(key).c_str(), value ? wide_value.c_str() : nullptr, RRF_RT_REG_SZ,
                   nullptr, buf, &size) != ERROR_SUCCESS)
    return "";
  return file_checks::gbk_name(buf);
}

// What a .lnk file holds, read back through IShellLinkA; all empty when it
// cannot be loaded. COM must be initialised on the calling thread.
struct ShortcutFields {
  std::string target, arguments, description, working_folder;
};
inline ShortcutFields shortcut_fields(const std::string& link) {
  ShortcutFields result;
  IShellLinkA* shell_link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&shell_link))))
    return result;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
    if (SUCCEEDED(file->Load(wide, STGM_READ))) {
      char text[INFOTIPSIZE] = "";
      if (SUCCEEDED(shell_link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH))) result.target = text;
      text[0] = '\0';
      if (SUCCEEDED(shell_link->GetArguments(text, sizeof text))) result.arguments = text;
      text[0] = '\0';
      if (SUCCEEDED(shell_link->GetDescription(text, sizeof text))) result.description = text;
      text[0] = '\0';
      if (SUCCEEDED(shell_link->GetWorkingDirectory(text, MAX_PATH))) result.working_folder = text;
    }
    file->Release();
  }
  shell_link->Release();
  return result;
}

// What a shortcut to a web address runs: explorer.exe in the Windows folder
// (which opens the address it is given with the user's browser).
inline std::string explorer_in_windows_folder() {
  char folder[MAX_PATH] = "";
  GetWindowsDirectoryA(folder, MAX_PATH);
  return std::string(folder) + "\\explorer.exe";
}

// The target of a .lnk file; empty on failure.
inline std::string shortcut_target(const std::string& link) { return shortcut_fields(link).target; }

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

// The records of the uninstall log at path, read by byte offset from the
// fixed layout the uninstaller relies on, independently of the project's
// table parser: a 332-byte header ("ZQTF", the record count at byte 16, the
// record length 522 at byte 24), then one 522-byte record per entry with the
// id (32-bit) at +4, the path (510 bytes, NUL-padded GBK) at +8 and the kind
// (32-bit) at +518. The file must end after the counted records. The
// project's parser is asked too and must agree.
inline std::vector<LogRecord> log_records(const std::string& path) {
  std::vector<LogRecord> out;
  const std::string bytes = read_file(path);
  auto int32_at = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return static_cast<int32_t>(v);
  };
  constexpr size_t kHeader = 332, kRecord = 522;
  EXPECT_GE(bytes.size(), kHeader) << path;
  if (bytes.size() < kHeader) return out;
  EXPECT_EQ(bytes.substr(0, 4), "ZQTF") << path;
  EXPECT_EQ(int32_at(24), static_cast<int32_t>(kRecord)) << path;
  const int32_t count = int32_at(16);
  EXPECT_GE(count, 0) << path;
  EXPECT_EQ(bytes.size(), kHeader + static_cast<size_t>(count < 0 ? 0 : count) * kRecord) << path;
  for (int32_t i = 0; i < count && kHeader + (i + 1) * kRecord <= bytes.size(); ++i) {
    const size_t at = kHeader + static_cast<size_t>(i) * kRecord;
    const std::string text = bytes.substr(at + 8, 510);
    out.push_back({int32_at(at + 4), text.substr(0, text.find('\0')), int32_at(at + 518)});
  }

  uninstall_log::ParsedTable t;
  std::string error;
  EXPECT_TRUE(uninstall_log::ParseTable(bytes, &t, &error)) << path << ": " << error;
  std::vector<LogRecord> parsed;
  if (t.fields.size() == 3)
    for (const std::string& r : t.records)
      parsed.push_back({uninstall_log::FieldInt(r, t.fields[0]), uninstall_log::FieldText(r, t.fields[1]),
                        uninstall_log::FieldInt(r, t.fields[2])});
  EXPECT_EQ(parsed.size(), out.size()) << path << ": the table parser reads another record count";
  return out;
}

// One entry of an archive as Info-ZIP's unzip lists it ("unzip -v", run at
// build time in the C locale so names stay GBK bytes): the test's oracle for
// what an archive holds, independent of the project's ZIP reader.
struct ListedEntry {
  std::string name;  // as stored, "/" separated; folders end with "/"
  uint64_t size = 0;
  uint32_t crc32 = 0;
  bool is_directory() const { return !name.empty() && name.back() == '/'; }
};

// Parses an "unzip -v" listing: the rows between the two dashed lines, each
// "Length Method Size Cmpr Date Time CRC-32 Name". Fails the test when the
// listing cannot be read or holds no entry.
inline std::vector<ListedEntry> listed_entries(const std::string& listing_file) {
  std::vector<ListedEntry> out;
  const std::string text = read_file(listing_file);
  int dashes = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, 8, "--------") == 0) {
      ++dashes;
      continue;
    }
    if (dashes != 1) continue;
    // Seven blank-separated columns, then two blanks and the name.
    size_t pos = 0;
    std::vector<std::string> columns;
    while (columns.size() < 7) {
      const size_t start = line.find_first_not_of(' ', pos);
      if (start == std::string::npos) break;
      pos = line.find(' ', start);
      if (pos == std::string::npos) break;
      columns.push_back(line.substr(start, pos - start));
    }
    EXPECT_EQ(columns.size(), 7u) << line;
    EXPECT_EQ(line.compare(pos, 2, "  "), 0) << line;
    if (columns.size() != 7 || pos + 2 > line.size()) continue;
    ListedEntry e;
    e.name = line.substr(pos + 2);
    e.size = std::stoull(columns[0]);
    e.crc32 = static_cast<uint32_t>(std::stoul(columns[6], nullptr, 16));
    out.push_back(e);
  }
  EXPECT_EQ(dashes, 2) << listing_file;
  EXPECT_FALSE(out.empty()) << listing_file;
  return out;
}

// Where an archive entry named `name` lands under a destination folder.
inline std::string installed_path(const std::string& folder, const std::string& name) {
  std::string windows = name;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return folder + windows;
}

// Every listed entry is on disk under folder: folders as folders, files with
// the size and CRC-32 the listing gives.
inline void expect_unpacked(const std::vector<ListedEntry>& entries, const std::string& folder) {
  for (const ListedEntry& e : entries) {
    const std::string path = installed_path(folder, e.name);
    if (e.is_directory()) {
      EXPECT_TRUE(file_checks::is_folder(path)) << path;
      continue;
    }
    const std::string bytes = read_file(path);
    EXPECT_EQ(bytes.size(), e.size) << path;
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())), e.crc32)
        << path;
  }
}

// The same for entries read with the project's own ZIP reader (the install
// tests, which check the unpacking step rather than the archive).
inline std::string installed_path(const std::string& folder, const platform::zip::CentralEntry& e) {
  return installed_path(folder, e.name);
}
inline void expect_unpacked(const std::vector<platform::zip::CentralEntry>& entries, const std::string& folder) {
  std::vector<ListedEntry> listed;
  for (const platform::zip::CentralEntry& e : entries) listed.push_back({e.name, e.uncompressed_size, e.crc32});
  expect_unpacked(listed, folder);
}

// Where page 6 puts its shortcuts for the current user, written as the setup
// writes and records them (the doubled backslash after the special folders
// included). The including test links platform.
struct ShortcutPaths {
  std::string desktop, programs, group, group_program, group_uninstall, group_help;
};
// The shortcut paths under the given desktop, Programs and Start menu kinds.
inline ShortcutPaths shortcut_paths_in(int desktop, int programs, int start_menu) {
  ShortcutPaths p;
  p.desktop = platform::get_special_folder(desktop) + "\\Pelmora.lnk";
  p.programs = platform::get_special_folder(programs) + "\\Pelmora.lnk";
  p.group = platform::get_special_folder(start_menu) + "OrvanePelmora";
  p.group_program = p.group + "\\Pelmora.lnk";
  p.group_uninstall = p.group + "\\卸载Pelmora.lnk";
  p.group_help = p.group + "\\软件使用帮助.lnk";
  return p;
}
inline ShortcutPaths shortcut_paths() {
  return shortcut_paths_in(platform::kFolderDesktop, platform::kFolderPrograms, platform::kFolderStartMenu);
}

// The same in the all-users folders (/ALLUSERS), written as the setup writes them.
inline ShortcutPaths common_shortcut_paths() {
  return shortcut_paths_in(platform::kFolderCommonDesktop, platform::kFolderCommonPrograms,
                           platform::kFolderCommonStartMenu);
}

// Page 6's records for every shortcut, appended after the worker's records.
// Its ids are the record count before each append, so the first one repeats
// the id of the last record the worker wrote; the group's program and
// uninstall shortcuts are recorded twice, as the uninstaller's log expects.
inline void add_all_shortcut_records(const ShortcutPaths& links, std::vector<LogRecord>* records) {
  const int64_t n = static_cast<int64_t>(records->size());
  for (const LogRecord& r : std::vector<LogRecord>{{n, links.desktop, 0},
                                                   {n + 1, links.programs, 0},
                                                   {n + 2, links.group, 1},
                                                   {n + 3, links.group_program, 0},
                                                   {n + 4, links.group_program, 0},
                                                   {n + 5, links.group_uninstall, 0},
                                                   {n + 6, links.group_uninstall, 0},
                                                   {n + 7, links.group_help, 0}})
    records->push_back(r);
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

// Removes the demo driver package, so a test starts from a machine without
// it: true when msiexec ran and neither the driver's registry value nor its
// file is left (whether or not it was installed before).
inline bool uninstall_demo_driver() {
  if (!platform::run_program(
          platform::system_folder() + "msiexec.exe /x {633BB889-9FE2-47F5-A81E-9010961239A5} /qn", true,
          platform::kShowHidden))
    return false;
  return demo_driver_registered().empty() && !file_checks::is_file(demo_driver_file());
}

}  // namespace machine_checks
