#pragma once
// The uninstall log as the setup writes it: "uninstall.log" in the program
// folder, a table with the fields id (integer), lj (text, 510 bytes) and lx
// (integer), opened under the alias "安装日志". A separate uninstaller reads it,
// so the fields, their order and the record kinds below never change.
#include <string>

namespace install {

// Record kinds (the lx field).
constexpr int kKindEntry = 0;          // an unpacked entry or a shortcut file
constexpr int kKindGroupFolder = 1;    // the start-menu program group folder
constexpr int kKindProgramFolder = 5;  // the program folder, always the first record

// The table alias every writer uses.
extern const char kLogAlias[];

// program_folder + "uninstall.log" (no separator inserted).
std::string uninstall_log_path(const std::string& program_folder);

// Page 5: deletes any old log and creates a new one holding the single record
// (1, program_folder, 5). Results are not checked: a log that cannot be
// written must not stop the installation.
void create_uninstall_log(const std::string& program_folder);

// Opens the log under its alias and makes it the current table.
void open_uninstall_log(const std::string& program_folder);

// Closes the log (by its alias).
void close_uninstall_log();

}  // namespace install
