#pragma once
// The programs that run from the installation's folders (the shop's till
// program, its database server): while they run they hold files that an
// unpacking would replace or the uninstaller would remove, so neither starts
// while any does.
#include <string>
#include <vector>

namespace install {

// The program files (full paths) of the processes running now whose program
// file lies inside program_folder or database_folder (an empty folder is
// skipped); paths are compared whole, component by component, ASCII letters
// alike in either case (path_rules.h), each also in its real long form
// (platform/long_path.h), so a folder given by its 8.3 alias or a program
// started through one is found. This process is never listed. Sorted,
// each path once.
std::vector<std::string> programs_in_folders(const std::string& program_folder, const std::string& database_folder);

// The message box's text: the programs by name, one a line, and what to do.
std::string programs_running_text(const std::vector<std::string>& programs);

// The run's log line for one program.
std::string program_running_line(const std::string& program);

}  // namespace install
