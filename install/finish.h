#pragma once
// The finish on the last page: the driver package installed silently and the
// work folder removed.
#include <string>

namespace install {

// msiexec from the system folder, the package path in double quotes, quiet.
std::string driver_install_command(const std::string& system_folder, const std::string& package_path);

// Writes the driver package to work_folder + "OBDCE.msi", installs it with
// msiexec (waiting for it) and deletes the work folder with everything in it.
// No step is checked: each runs whatever the one before did. work_folder must
// be a folder this run created (a link or a root in its place is refused by
// delete_directory, and nothing is deleted through it).
void install_driver_and_clean_up(const std::string& work_folder);

}  // namespace install
