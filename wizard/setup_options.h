#pragma once
// The setup's command-line options. With none the wizard runs as it always
// has. /S runs the installation unattended; /D=, /DATA= and /SHORTCUTS= set
// its choices, or preset the wizard's pages without /S.
#include <string>
#include <vector>

#include "install/shortcuts.h"

namespace wizard {

struct SetupOptions {
  bool silent = false;          // /S
  bool help = false;            // /? or /HELP
  bool all_users = false;       // /ALLUSERS
  bool allow_downgrade = false; // /ALLOWDOWNGRADE: an older setup may run over a newer installation
  std::string program_folder;   // /D=, ending with one backslash; empty: not given
  std::string database_folder;  // /DATA=, the same
  bool shortcuts_given = false; // /SHORTCUTS= was given
  install::ShortcutChoices shortcuts;  // its choices (all_users not set here)
  std::string log_file;         // /LOG=; empty: no log
};

// Reads the arguments after the program's name (platform::option_arguments).
// Options: /S, /D=<folder>, /DATA=<folder>, /SHORTCUTS=<list>, /ALLUSERS,
// /ALLOWDOWNGRADE, /LOG=<file>, /? and /HELP, with "/" or "-", any case, each at most once.
// A folder must be one the uninstaller accepts (install::canonical_path: a
// local X:\ path, no "." or ".." part, no part ending in a dot or blank, no
// device name, no network path) and hold no character a path cannot hold; it
// is kept in that canonical form with one trailing backslash. The list is "none" or desktop, programs and startmenu
// joined by commas, each at most once. The log file must hold no character a
// path cannot hold and may not end with a backslash. False, with the reason
// in *problem (GBK, naming the argument), for anything else.
bool parse_setup_options(const std::vector<std::string>& args, SetupOptions* out, std::string* problem);

// The options and exit codes as shown by /? (GBK, CR LF between lines).
extern const char kHelpText[];

}  // namespace wizard
