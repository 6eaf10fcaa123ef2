#pragma once
// The setup's command line at start-up: read once, before anything is
// touched; /? and a bad command line end the run right there.
#include <string>
#include <vector>

#include "platform/ui/toolkit.h"
#include "wizard/setup_options.h"

namespace wizard {

// The options of this run (set by handle_command_line; all unset without any).
extern SetupOptions g_command_line;

// Reads the program's command line into g_command_line and *arguments (the text
// after the program's name, for the log). Returns the exit code when the run
// ends here: kExitBadCommandLine for anything malformed (a message box with
// the reason and the help, none with /S) and for a /LOG= file that
// platform::log_path_problem refuses (a relative or device path, a path
// through a link or junction: a message box naming the reason, none with
// /S; no log is written), 0 for /? or /HELP (the help in a
// message box; with /S into the /LOG= file or nowhere). -1: go on.
int handle_command_line(std::string* arguments);

// True when the program's command line holds /S (or -s) as an argument of
// its own, whether or not the rest is well-formed: for the checks that run
// before handle_command_line and must show no message box in silent mode.
bool command_line_asks_for_silence();
// The same test over arguments after the program's name.
bool arguments_ask_for_silence(const std::vector<std::string>& args);

// The wizard's pages preset from /D=, /DATA= and /SHORTCUTS=: the folder
// boxes' texts and the check boxes' initial states in the window's
// description. Pages 2 and 3 keep a box that is not blank, so the user sees
// the preset and may still change it.
void apply_presets(const SetupOptions& options, platform::ui::WindowSpec* spec);

// The created event's part: the free-space labels of preset folders.
void show_preset_free_space(const SetupOptions& options);

}  // namespace wizard
