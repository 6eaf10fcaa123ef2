#pragma once
// The unattended installation (/S): everything the wizard does from page 5 to
// its finish, in the same order and with the same uninstall-log records, with
// no window and no message box. What the wizard's lists would show, each
// failure with its OS error and the exit code go to the /LOG= file.
#include <string>

#include "install/finish.h"
#include "wizard/setup_options.h"

namespace wizard {

// The folders asked for with no installation on the machine: /D= or the
// program folder's default; /DATA= or that folder + "mysql\" (as page 3
// derives it). The run itself takes decide_folders' (installation.h).
std::string unattended_program_folder(const SetupOptions& options);
std::string unattended_database_folder(const SetupOptions& options);

// The shortcuts the run makes: /SHORTCUTS= or page 4's initial states (all
// three), in the all-users folders with /ALLUSERS.
install::ShortcutChoices unattended_shortcuts(const SetupOptions& options);

// The exit code of a run that got as far as the driver package: the
// driver's failure first (kExitDriverFailed), then a part left undone
// (kExitInstalledIncomplete), then a restart the package asks for
// (kExitRestartNeeded), else kExitInstalled. Pure.
int installed_exit_code(const install::DriverOutcome& driver, bool whole);

// Runs the installation and returns the exit code (wizard/exit_codes.h):
// kExitInstalled, kExitFolderNotMade, kExitInstallStopped,
// kExitDriverFailed, kExitProgramsRunning, kExitInstalledIncomplete, or
// kExitOtherInstallation with nothing touched when the installation found by
// FindInstallation refuses the folders or this setup's version
// (installation.h; its messages go to the log). arguments is the command line after the program's name,
// for the log's first line. Sets the wizard's globals as the wizard would.
int run_unattended(const SetupOptions& options, const std::string& arguments);

// An unattended run refused before it began (a damaged setup file): the log,
// when /LOG= was given, gets its first line, the reason and the exit code.
void log_unattended_refusal(const SetupOptions& options, const std::string& arguments, const std::string& reason,
                            int code);

// /? with /S: the help text into the /LOG= file, if one was given.
void log_help(const SetupOptions& options);

}  // namespace wizard
