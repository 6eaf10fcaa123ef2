#pragma once
// Folders created with their access list in the creating call: the setup's
// work folder, which may lie in a temporary folder every user can write into
// (C:\Windows\Temp when the setup runs as SYSTEM), and a program folder made
// outside Program Files. A list applied after the folder exists would leave a
// moment in which another user could open or fill it.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The work folder's descriptor, in SDDL: "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)",
// full control for the Administrators group and SYSTEM, protected (nothing
// inherited from the parent) and so no access at all for anyone else, the
// running user's own non-elevated processes included. Files and folders made
// inside get the same entries.
std::string private_folder_sddl();

// A program folder's descriptor, like Program Files' own: Administrators and
// SYSTEM full control, Users read and execute (0x1200a9, FILE_GENERIC_READ |
// FILE_GENERIC_EXECUTE), protected, inherited by everything inside:
// "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)".
std::string program_folder_sddl();

// CreateDirectoryA(path, descriptor of sddl): one level, the parent must
// exist. An empty sddl passes no descriptor (the folder inherits its
// parent's entries). False, with the OS error in *os_error when given and the
// call traced, when the folder already exists (whoever made it, a link
// included: ERROR_ALREADY_EXISTS, not traced) or cannot be made. Any thread.
bool create_folder_with_access(const std::string& path, const std::string& sddl, uint32_t* os_error = nullptr);

// create_folder_with_access(path, private_folder_sddl()).
bool create_private_folder(const std::string& path, uint32_t* os_error = nullptr);

// For tests: called by create_folder_with_access just before CreateDirectoryA
// with the path and the descriptor handed to that call, converted back to
// SDDL ("" when none is passed). nullptr for none (the default). Set it while
// no other thread creates folders.
using FolderCreationObserver = void (*)(const std::string& path, const std::string& sddl);
void set_folder_creation_observer(FolderCreationObserver observer);

// One entry of a folder's access list as stored.
struct AccessEntry {
  bool allow = true;      // an allow entry (false: deny or any other kind)
  bool inherit_only = false;  // applies only to what is made inside
  uint32_t mask = 0;      // the access rights
  std::string sid;        // "S-1-5-32-544" and the like
};

}  // namespace platform
