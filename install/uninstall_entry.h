#pragma once
// The program's entry in Windows' list of installed programs:
// HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvanePelmora.
// Besides the values Windows shows, it holds what the uninstaller trusts
// instead of uninstall.log (which may lie where any user can edit it): the
// program and database folders, the shortcuts the setup made, and the
// last-write times the setup left on the files it unpacked. Only
// administrators can write the key.
#include <cstdint>
#include <string>
#include <vector>

namespace install {

// The key below HKEY_LOCAL_MACHINE.
extern const char kUninstallKey[];
// File names in the program folder.
extern const char kProgramFile[];     // the shop program the shortcuts start
extern const char kUninstallerFile[];  // the uninstaller
// This setup's version, "major.minor.patch" (the project's version), as the
// entry's DisplayVersion gives it.
extern const char kDisplayVersion[];

// The shortcuts page 6 made; each empty when not made.
struct ShortcutsMade {
  std::string desktop_link;   // the desktop's Pelmora.lnk, as recorded in the log
  std::string programs_link;  // the Programs menu's Pelmora.lnk
  std::string group_folder;   // the Start menu's program group folder
};

struct UninstallEntry {
  std::string program_folder;   // InstallLocation, ends with a backslash
  std::string database_folder;  // ends with a backslash
  std::string version;          // DisplayVersion; empty when missing
  ShortcutsMade shortcuts;
  // Last-write times (UTC FILETIME) the unpacked files had when the setup
  // finished, sorted, each once: a file whose time is not among them has been
  // changed since and is kept.
  std::vector<uint64_t> file_times;
};

// After the components are registered: writes the key with DisplayName,
// DisplayVersion (kDisplayVersion), VersionMajor and VersionMinor (its first
// two numbers, DWORDs), Publisher, InstallLocation, UninstallString,
// QuietUninstallString (... /S), DisplayIcon, EstimatedSize (KB of the
// unpacked files), InstallDate, NoModify, NoRepair, and the values above. The
// file times and size come from the files the log names inside the two
// folders, read back from the disk; the times leave out the files this
// run kept as changed (kept_files.h). True when every value was written; else
// the first failure's OS error goes to *os_error when given.
bool write_uninstall_entry(const std::string& program_folder, const std::string& database_folder,
                           const ShortcutsMade& shortcuts, uint32_t* os_error = nullptr);

// Reads the key's trusted values. False when the key or its program folder is
// missing.
bool read_uninstall_entry(UninstallEntry* entry);

// Deletes the key. True when it is gone (also when it never existed).
bool remove_uninstall_entry();

// The file-time list as stored (8 bytes each, little-endian) and back; a
// length that is not a multiple of 8 decodes to nothing.
std::string encode_file_times(const std::vector<uint64_t>& times);
std::vector<uint64_t> decode_file_times(const std::string& bytes);

}  // namespace install
