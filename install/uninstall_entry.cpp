/*
 * Writes, reads and deletes the program's uninstall registry key, and turns the file-time list it
 * holds into stored bytes and back. write_uninstall_entry first reads the install log back through
 * read_back_files, which measures the unpacked files and collects their current last-write times.
 * It then clears the key and sets every value, and keeps going after a failed write so that the
 * remaining values are still tried. read_uninstall_entry reads the key back, and only
 * InstallLocation must be present.
 */
#include "install/uninstall_entry.h"

#include <algorithm>
#include <ctime>

#include "install/install_log.h"
#include "install/kept_files.h"
#include "install/log_records.h"
#include "install/path_rules.h"
#include "install/version_order.h"
#include "platform/file_entry.h"
#include "platform/os_error.h"
#include "platform/registry.h"

#ifndef PELMORA_DISPLAY_VERSION
// Used when the build does not define the version; parse_version below takes VersionMajor and
// VersionMinor from its first two numbers.
#define PELMORA_DISPLAY_VERSION "1.0.0"
#endif

namespace install {

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvanePelmora";
const char kProgramFile[] = "Pelmora_System.exe";
const char kUninstallerFile[] = "Orvane_Uninstall.exe";
const char kDisplayVersion[] = PELMORA_DISPLAY_VERSION;

namespace {

using platform::RegistryRoot;
constexpr RegistryRoot kRoot = RegistryRoot::kLocalMachine;

// Values of the uninstaller's own (not shown by Windows).
const char kDatabaseFolderValue[] = "DatabaseFolder";
const char kDesktopLinkValue[] = "DesktopShortcut";
const char kProgramsLinkValue[] = "ProgramsShortcut";
const char kGroupFolderValue[] = "ProgramGroup";
const char kFileTimesValue[] = "FileTimes";

// Filled by read_back_files: times holds the distinct, sorted last-write times of the files not
// kept, and bytes the total size of every file found, kept ones included.
struct InstalledFiles {
  std::vector<uint64_t> times;
  uint64_t bytes = 0;
};

// The files the log names inside the two folders, as they are on disk now.
InstalledFiles read_back_files(const std::string& program_folder, const std::string& database_folder) {
  InstalledFiles out;
  std::vector<LogRecord> records;
  std::string why;
  // If the log cannot be read, the result has no times and a size of 0, and the entry is still
  // written with those values.
  if (read_log_records(uninstall_log_path(program_folder), &records, &why) != LogReadResult::kRead) return out;
  for (const LogRecord& r : records) {
    if (r.kind != kKindEntry) continue;
    if (!is_inside(r.path, program_folder) && !is_inside(r.path, database_folder)) continue;
    platform::FileEntry entry;
    platform::EntryFacts facts;
    // A record whose path is gone, cannot be examined, or names a folder or link adds nothing.
    if (!entry.open(canonical_path(r.path)) || !entry.facts(&facts) || facts.folder || facts.link) continue;
    // A file this run kept as the shop changed it: its time is not one the
    // setup left, so the uninstaller keeps it too.
    bool kept = false;
    // Checks the path against every kept path with same_path; a kept file's size is still counted
    // below.
    for (const std::string& k : kept_files()) kept = kept || same_path(k, r.path);
    if (!kept) out.times.push_back(facts.last_write);
    out.bytes += facts.size;
  }
  // Sorted and made unique, as UninstallEntry::file_times expects, so files with equal times are
  // stored once.
  std::sort(out.times.begin(), out.times.end());
  out.times.erase(std::unique(out.times.begin(), out.times.end()), out.times.end());
  return out;
}

std::string today_yyyymmdd() {
  std::time_t now = std::time(nullptr);
  char buf[16] = "";
  // If localtime fails the buffer stays empty, and InstallDate is written as an empty text.
  if (const std::tm* t = std::localtime(&now)) std::strftime(buf, sizeof buf, "%Y%m%d", t);
  return buf;
}

}  // namespace

bool write_uninstall_entry(const std::string& program_folder, const std::string& database_folder,
                           const ShortcutsMade& shortcuts, uint32_t* os_error) {
  const InstalledFiles files = read_back_files(program_folder, database_folder);
  const std::string uninstaller = "\"" + program_folder + kUninstallerFile + "\"";
  const std::string k = kUninstallKey;
  bool ok = true;
  // Notes the first failure's OS error.
  auto written = [&](bool done) {
    // Only the first failure stores its OS error; later failures just keep ok false while every
    // remaining value is still tried.
    if (!done && ok && os_error) *os_error = platform::last_os_error();
    ok = ok && done;
  };
  auto text = [&](const char* name, const std::string& value) {
    written(platform::registry_set_text(kRoot, k, name, value));
  };
  auto number = [&](const char* name, uint32_t value) {
    written(platform::registry_set_number(kRoot, k, name, value));
  };
  // A key left by an earlier installation must not lend this one its values.
  platform::registry_delete_key(kRoot, k);
  text("DisplayName", "Pelmora 收银管理系统");
  text("DisplayVersion", kDisplayVersion);
  uint32_t version[4];
  // parse_version zeroes all four numbers before it reads, so any part it does not reach is
  // written as 0.
  parse_version(kDisplayVersion, version);
  number("VersionMajor", version[0]);
  number("VersionMinor", version[1]);
  text("Publisher", "Orvane");
  text("InstallLocation", program_folder);
  text("InstallDate", today_yyyymmdd());
  text("UninstallString", uninstaller);
  text("QuietUninstallString", uninstaller + " /S");
  // The ",0" suffix picks the first icon in the program file.
  text("DisplayIcon", program_folder + kProgramFile + ",0");
  // Rounds up to whole KB: 1025 bytes gives (1025 + 1023) / 1024 = 2.
  number("EstimatedSize", static_cast<uint32_t>((files.bytes + 1023) / 1024));
  number("NoModify", 1);
  number("NoRepair", 1);
  text(kDatabaseFolderValue, database_folder);
  // A shortcut that was not made leaves its value absent, and read_uninstall_entry then returns it
  // empty.
  if (!shortcuts.desktop_link.empty()) text(kDesktopLinkValue, shortcuts.desktop_link);
  if (!shortcuts.programs_link.empty()) text(kProgramsLinkValue, shortcuts.programs_link);
  if (!shortcuts.group_folder.empty()) text(kGroupFolderValue, shortcuts.group_folder);
  // Stored as raw bytes, 8 per time, by encode_file_times.
  written(platform::registry_set_bytes(kRoot, k, kFileTimesValue, encode_file_times(files.times)));
  return ok;
}

bool read_uninstall_entry(UninstallEntry* entry) {
  *entry = UninstallEntry();
  const std::string k = kUninstallKey;
  // Only InstallLocation is required; every other value below may be missing.
  if (!platform::registry_get_text(kRoot, k, "InstallLocation", &entry->program_folder) ||
      entry->program_folder.empty())
    return false;
  platform::registry_get_text(kRoot, k, kDatabaseFolderValue, &entry->database_folder);
  platform::registry_get_text(kRoot, k, "DisplayVersion", &entry->version);
  platform::registry_get_text(kRoot, k, kDesktopLinkValue, &entry->shortcuts.desktop_link);
  platform::registry_get_text(kRoot, k, kProgramsLinkValue, &entry->shortcuts.programs_link);
  platform::registry_get_text(kRoot, k, kGroupFolderValue, &entry->shortcuts.group_folder);
  std::string times;
  platform::registry_get_bytes(kRoot, k, kFileTimesValue, &times);
  // Missing FileTimes data, or data of the wrong length, decodes to an empty list.
  entry->file_times = decode_file_times(times);
  return true;
}

bool remove_uninstall_entry() { return platform::registry_delete_key(kRoot, kUninstallKey); }

std::string encode_file_times(const std::vector<uint64_t>& times) {
  std::string out;
  out.reserve(times.size() * 8);
  for (uint64_t t : times)
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((t >> (8 * i)) & 0xFF));
  return out;
}

std::vector<uint64_t> decode_file_times(const std::string& bytes) {
  std::vector<uint64_t> out;
  // Bytes that cannot be split evenly into times give no list at all rather than a partial one.
  if (bytes.size() % 8 != 0) return out;
  for (size_t i = 0; i < bytes.size(); i += 8) {
    uint64_t t = 0;
    // Reads from the eighth byte down, so the first stored byte ends up lowest, which reverses
    // encode_file_times.
    for (int b = 7; b >= 0; --b) t = (t << 8) | static_cast<unsigned char>(bytes[i + b]);
    out.push_back(t);
  }
  // Sorted again because the stored bytes need not be in order; duplicates are left as they are.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace install
