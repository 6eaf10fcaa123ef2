// The setup program's entry routine.
#include <string>

#include "platform/dll_search.h"
#include "platform/error_mode.h"
#include "platform/step_times.h"
#include "platform/ui/toolkit.h"
#include "wizard/command_line.h"
#include "wizard/exit_codes.h"
#include "wizard/globals.h"
#include "wizard/install_pages.h"
#include "wizard/installation.h"
#include "wizard/run_log.h"
#include "wizard/setup_check.h"
#include "wizard/single_setup.h"
#include "wizard/unattended.h"

int main() {
  // First: no system error box from here on (a drive without a disk, a file
  // that cannot be opened): an unattended run has nobody to press OK.
  platform::quiet_system_error_boxes();
  platform::mark_step("main");
  // Before anything loads a DLL on demand: only the system folder is searched.
  platform::restrict_dll_search_to_system_folder();
  // One setup at a time: the machine-wide name is taken before anything is
  // touched; a second copy ends below, once it knows whether it may say so.
  const bool only_setup = wizard::ClaimSingleSetup();

  // ---- The command line, before anything is touched: /? and a malformed line
  // end the run here (exit 0 and 2); /S shows no message box from here on.
  std::string arguments;
  if (const int early_exit = wizard::handle_command_line(&arguments); early_exit >= 0) return early_exit;
  const bool silent = wizard::g_command_line.silent;
  // ---------------------------------------------------------------------------

  // Another setup runs: say so (the unattended run in its log) and end
  // without a window, a log of records or a folder.
  if (!only_setup) {
    if (silent) {
      wizard::log_unattended_refusal(wizard::g_command_line, arguments, wizard::kAlreadyRunningText,
                                     wizard::kExitAlreadyRunning);
    } else {
      wizard::ReportAlreadyRunning();
    }
    return wizard::kExitAlreadyRunning;
  }

  // What the payload check finds goes into the log, once one is made.
  wizard::hold_os_failures();

  // The installation already on the machine decides the folders (and whether
  // this setup's version may go over it).
  wizard::FindInstallation();

  // ---- The unattended run: the payload check before anything else (a
  // damaged setup file stops here, having created nothing), then pages 5 to 7
  // without a window. ----------------------------------------------------------
  if (silent) {
    platform::mark_step("check_begin");
    const bool intact = wizard::CheckSetupIntact();
    platform::mark_step("check_end");
    if (!intact) {
      wizard::log_unattended_refusal(wizard::g_command_line, arguments, wizard::kSetupDamagedText,
                                     wizard::kExitSetupDamaged);
      return wizard::kExitSetupDamaged;
    }
    const int code = wizard::run_unattended(wizard::g_command_line, arguments);
    wizard::ReleaseGlobals();
    return code;
  }
  // ---------------------------------------------------------------------------

  // The wizard over a newer installation: a box says so, before any window,
  // and the run ends with nothing touched but the /LOG= file.
  if (const std::string refusal = wizard::version_refusal(wizard::Installed(), wizard::g_command_line.allow_downgrade);
      !refusal.empty()) {
    wizard::start_run_log(wizard::g_command_line.log_file, "安装向导", arguments);
    wizard::g_run_log.line(refusal);
    wizard::log_exit_code(wizard::kExitOtherInstallation);
    platform::ui::message_box(refusal, platform::ui::kMbIconExclamation, "向导提示！");
    return wizard::kExitOtherInstallation;
  }

  // The wizard: the payload check runs on a thread of its own, started here;
  // the window does not wait for it (the thread reads the payloads once the
  // window is painted). Whatever creates a folder or a file waits for its
  // result (AwaitSetupCheck), the /LOG= file too: it is made once the check
  // passed, and the program archive then starts decoding for page 5.
  static bool window_closed = false;  // then no page 5 will come
  wizard::StartSetupCheck([arguments] {
    wizard::start_run_log(wizard::g_command_line.log_file, "安装向导", arguments);
    if (!window_closed) wizard::StartDecodingProgram();
  });
  platform::mark_step("check_started");
  platform::ui::initialise();
  platform::mark_step("toolkit");
  platform::ui::register_exit_routine(wizard::ReleaseGlobals);  // before StartUp, runs however the process ends
  wizard::StartUp();
  platform::ui::run_message_loop();  // normally nothing is left open: the window was modal
  window_closed = true;
  // A window closed before the check ended: its result decides how the run
  // ends (a damaged file says so and ends with kExitSetupDamaged).
  wizard::AwaitSetupCheck();
  // 0, unless a failure stopped the installation and the window was closed
  // while its message was still up.
  wizard::log_exit_code(wizard::RunExitCode());
  return wizard::RunExitCode();
}
