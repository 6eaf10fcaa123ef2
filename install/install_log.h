#pragma once
// The uninstall log as the setup writes it: "uninstall.log" in the program
// folder, a table with the fields id (integer), lj (text, 510 bytes) and lx
// (integer), opened under the alias "安装日志". A separate uninstaller reads it,
// so the fields, their order and the record kinds below never change.
#include <cstdint>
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

// Where a run writes its new log until every file is in place:
// program_folder + "uninstall.log.new", beside the log it will replace.
std::string new_uninstall_log_path(const std::string& program_folder);

// Page 5: deletes any file at the new log's path and creates the new log
// there holding the single record (1, program_folder, 5); the log in place
// (an earlier installation's) is not touched. Results are not checked: a log
// that cannot be written must not stop the installation.
void create_uninstall_log(const std::string& program_folder);

// Opens the new log under its alias and makes it the current table.
void open_uninstall_log(const std::string& program_folder);

// Puts the new log in place of the log in one step (platform/durable_file.h);
// false, with the OS error in *os_error when given, when it cannot.
bool put_uninstall_log_in_place(const std::string& program_folder, uint32_t* os_error = nullptr);

// Closes the log (by its alias).
void close_uninstall_log();

}  // namespace install
