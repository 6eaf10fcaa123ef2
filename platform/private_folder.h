#pragma once
// A folder only administrators, SYSTEM and the running user may use: for the
// setup's work folder, which may lie in a temporary folder every user can
// write into (C:\Windows\Temp when the setup runs as SYSTEM).
#include <cstdint>
#include <string>

namespace platform {

// Creates the folder path (one level; its parent must exist) with a protected
// access list: full control for SYSTEM, the Administrators group and the
// running user (SYSTEM itself when the setup runs as SYSTEM), nothing
// inherited from the parent, and so no access at all for anyone else. False,
// with the OS error in *os_error when given, when the folder already exists
// (whoever made it) or cannot be made.
bool create_private_folder(const std::string& path, uint32_t* os_error = nullptr);

// The security descriptor create_private_folder hands to CreateDirectoryW, in
// SDDL: "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;<the running user's
// SID>)"; empty when the running user cannot be read. (Wine keeps no access
// lists on files, so this is what can be checked there.)
std::string private_folder_sddl();

}  // namespace platform
