#pragma once
// The installation already on the machine, as Windows' entry for the program
// names it: there is one per machine. A run of the setup over it repairs or
// upgrades it in its own folders; it never installs a second copy elsewhere
// (that would leave the first with no entry, so nobody could remove it) and
// never puts an older release over a newer one unless told to.
#include <string>

namespace install {

struct ExistingInstallation {
  bool found = false;
  std::string program_folder;   // as the entry names it, ending with a backslash
  std::string database_folder;  // the same; the program folder + "mysql\" when the entry names none
  std::string version;          // the entry's DisplayVersion; empty when it has none
};

// Reads the entry (uninstall_entry.h). found only when it names a program
// folder that exists and holds uninstall.log: an entry whose folder or log is
// gone is no installation (nothing is left there to repair or remove). Any
// thread.
ExistingInstallation find_existing_installation();

// True when installed is found and its version is newer than setup_version
// (compare_versions, version_order.h). Pure.
bool newer_version_installed(const ExistingInstallation& installed, const std::string& setup_version);

// The messages (GBK) that refuse a run, for the wizard's box and the log:
// a newer version is installed; the program, or the database, is installed in
// another folder than the one chosen (each names the installed folder).
std::string newer_version_text(const ExistingInstallation& installed, const std::string& setup_version);
std::string other_program_folder_text(const ExistingInstallation& installed);
std::string other_database_folder_text(const ExistingInstallation& installed);

}  // namespace install
