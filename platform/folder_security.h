#pragma once
// Who may change an existing folder: its owner (who may always change its
// list) and its access list, read from the folder or from a descriptor's
// SDDL text; and setting both again. The setup decides with these whether a
// program folder it finds is one only administrators can change
// (install/program_folder.h).
#include <string>
#include <vector>

#include "platform/private_folder.h"

namespace platform {

// A folder's owner and access list, as stored.
struct FolderSecurity {
  std::string owner;                // "S-1-5-32-544" and the like; empty when there is none
  std::vector<AccessEntry> entries;  // in the list's order
  bool null_list = false;           // no list at all: everyone may do everything
};

// The owner and list of the folder at path (GetNamedSecurityInfoW). False,
// traced, when they cannot be read. Any thread.
bool read_folder_security(const std::string& path, FolderSecurity* out);

// The owner and list a descriptor in SDDL holds ("O:BAD:P(A;OICI;FA;;;BA)"):
// aliases such as BA, SY or BU become their SIDs. False when the text is no
// descriptor. Any thread.
bool folder_security_of_sddl(const std::string& sddl, FolderSecurity* out);

// Sets the folder's owner to the Administrators group and its list to the
// descriptor's (sddl, a protected "D:P..." list: nothing inherited from the
// parent) in one call (SetNamedSecurityInfoW). False, traced, when either
// cannot be set. Any thread.
bool reset_folder_owner_and_access(const std::string& path, const std::string& sddl);

}  // namespace platform
