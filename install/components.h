#pragma once
// The program's four COM components and the regsvr32 command lines that
// register and unregister them.
#include <string>

namespace install {

// In the program folder; registered in this order, unregistered in reverse.
extern const char* const kComponentFiles[4];

// regsvr32 from the system folder, silent, unregistering the component whose
// path is given in double quotes. Run directly, not through a shell.
std::string unregistration_command(const std::string& system_folder, const std::string& component_path);

}  // namespace install
