#pragma once
// The database folder the setup makes: the shop's users run the database
// server themselves (the cashier starts it), so they must be able to write
// its tables. Inside Program Files, whose list lets users only read, a folder
// that merely inherits would leave the server unable to write.
#include <cstdint>
#include <string>

namespace install {

// The list a database folder made by the setup gets, in SDDL:
// "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;BU)(A;OICIIO;FA;;;CO)":
// SYSTEM and Administrators full control, the machine's Users modify
// (0x1301bf: read, write, append, execute, delete; not change the list nor
// take ownership), the creator of a file full control over it; protected
// (nothing inherited from Program Files) and inherited by everything made
// inside, the unpacked bin folder included. Text only.
std::string database_folder_sddl();

// Makes the database folder: its missing levels above it as MakeFolderPath
// does (they inherit), the folder itself with database_folder_sddl() in the
// creating call. A folder that exists is left with its list. True when the
// folder exists on return; false (the OS error of the last call as the
// thread's last error) when a level cannot be made or the folder appeared
// between the look and the creation (it is then someone else's). Any thread.
bool make_database_folder(const std::string& folder);

}  // namespace install
