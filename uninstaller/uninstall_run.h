#pragma once
// The uninstaller from start to end. The program started from the program
// folder (the first process) checks what it is asked to remove, asks the
// user once, copies itself into a new private folder under the temporary
// folder and hands the work to that copy, whose answer (exit code and closing
// text) it shows and returns. The copy unregisters the components, removes
// what the log records within the places the registry entry names, and after
// the first process has ended removes the uninstaller, the log, the empty
// program folder and the registry entry; Windows deletes the copy at the next
// start.
#include <string>
#include <vector>

namespace uninstaller {

// Runs the uninstaller with the arguments after the program's name; the
// process's exit code (exit_codes.h).
int run_uninstaller(const std::vector<std::string>& args);

}  // namespace uninstaller
