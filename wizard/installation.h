#pragma once
// The installation already on the machine decides this run's folders: a
// setup run over it repairs or upgrades it where it is. Read once at
// start-up; page 2 and 3 start with its folders, page 4 and the unattended
// run refuse others, and an older setup refuses to run over a newer one.
#include <string>
#include <vector>

#include "install/existing_installation.h"

namespace wizard {

// Reads Windows' entry (install::find_existing_installation) for Installed().
// Main thread, after the one-setup claim and before the window or the
// unattended run.
void FindInstallation();

// What FindInstallation found (found false before it ran). Any thread once
// the window or the unattended run has started.
const install::ExistingInstallation& Installed();

// The folders a run uses and what refuses them.
struct FolderDecision {
  std::string program_folder;         // with its final backslash
  std::string database_folder;        // the same
  bool program_refused = false;       // the program folder asked for is not the installed one
  bool database_refused = false;      // the same for the database folder
  std::vector<std::string> refusals;  // the messages; empty when the run may go on
};

// A typed folder as the run takes it: a level given by its 8.3 alias in long
// form (platform::long_name_path); the text as typed when only the case of
// its letters would change, or when nothing of it exists. Any thread.
std::string typed_folder(const std::string& typed);

// For the program and database folders asked for (each with its final
// backslash, or empty when not given: the defaults, or the installed folders,
// apply). With no installation: the folders as asked through typed_folder,
// the program folder's default
// default_program and the database folder's the program folder + "mysql\".
// With one: its own folders (its texts, however the same folder was spelled);
// a folder asked for that names another one adds its refusal
// (install::other_program_folder_text / other_database_folder_text). Any
// thread.
FolderDecision decide_folders(const install::ExistingInstallation& installed, const std::string& program_asked,
                              const std::string& database_asked, const std::string& default_program);

// The refusal of an older setup over a newer installation
// (install::newer_version_text for install::kDisplayVersion), or "" when
// there is none or allow_downgrade (/ALLOWDOWNGRADE) lets it through.
std::string version_refusal(const install::ExistingInstallation& installed, bool allow_downgrade);

}  // namespace wizard
