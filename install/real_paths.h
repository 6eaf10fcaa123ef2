#pragma once
// Two paths compared by what they name, not how they are spelled: an 8.3
// alias, a letter's case or a link above the level compared give the same
// answer as the long form (platform/long_path.h). Wherever the setup or the
// uninstaller asks "is this that folder" or "is this inside that folder" of
// paths it did not write itself (a typed folder, a process's program file,
// the uninstaller's own place), it asks here.
#include <string>

namespace install {

// True when a and b name the same path: equal as texts (path_rules.h's
// same_path), or equal once both are in their real long form. Any thread.
bool same_real_path(const std::string& a, const std::string& b);

// True when path lies strictly below folder: by text (path_rules.h's
// is_inside), or once both are in their real long form. Any thread.
bool really_inside(const std::string& path, const std::string& folder);

}  // namespace install
