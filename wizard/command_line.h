#pragma once
// The setup's command line at start-up: read once, before anything is
// touched; /? and a bad command line end the run right there.
#include <string>
#include <vector>

#include "platform/ui/toolkit.h"
#include "wizard/setup_options.h"

namespace wizard {

// The options of this run (set by HandleCommandLine; all unset without any).
extern SetupOptions CommandLine;

// Reads the program's command line into CommandLine and *arguments (the text
// after the program's name, for the log). Returns the exit code when the run
// ends here: kExitBadCommandLine for anything malformed (a message box with
// the reason and the help, none with /S), 0 for /? or /HELP (the help in a
// message box; with /S into the /LOG= file or nowhere). -1: go on.
int HandleCommandLine(std::string* arguments);

// True when the program's command line holds /S (or -s) as an argument of
// its own, whether or not the rest is well-formed: for the checks that run
// before HandleCommandLine and must show no message box in silent mode.
bool CommandLineAsksForSilence();
// The same test over arguments after the program's name.
bool ArgumentsAskForSilence(const std::vector<std::string>& args);

// The wizard's pages preset from /D=, /DATA= and /SHORTCUTS=: the folder
// boxes' texts and the check boxes' initial states in the window's
// description. Pages 2 and 3 keep a box that is not blank, so the user sees
// the preset and may still change it.
void ApplyPresets(const SetupOptions& options, ui::WindowSpec* spec);

// The created event's part: the free-space labels of preset folders.
void ShowPresetFreeSpace(const SetupOptions& options);

}  // namespace wizard
