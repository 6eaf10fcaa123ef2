#pragma once
// The finish on the last page: the driver package installed silently and the
// work folder removed.
#include <cstdint>
#include <string>

namespace install {

// msiexec from the system folder, the package path in double quotes, quiet,
// never restarting Windows by itself (/norestart: a restart the package asks
// for is reported, 3010, and left to the shop).
std::string driver_install_command(const std::string& system_folder, const std::string& package_path);

// What the wizard (page 7) and the unattended run's log say when the driver
// package asks for a restart.
extern const char kRestartNeededText[];

// What became of the driver package. The wizard does not look at it; the
// unattended run reports it and ends with its own code when it failed.
struct DriverOutcome {
  bool written = false;     // the package was written to the work folder
  bool started = false;     // msiexec was started (and waited for)
  bool timed_out = false;   // msiexec still ran at the child time limit and was ended
  uint32_t exit_code = 0;   // msiexec's exit code, when started (that of its last run)
  uint32_t os_error = 0;    // the OS error of the first step that failed
  // Written, started and msiexec ended with 0 (success), 3010 (success, a
  // restart completes it) or 1641 (success, a restart was started).
  bool succeeded() const;
  // Succeeded, and the package said a restart completes it (3010, or 1641:
  // a restart was started, which /norestart should never let happen).
  bool restart_needed() const;
};

// Writes the driver package to work_folder + "OBDCE.msi", installs it with
// msiexec (waiting for it: the system folder as its current folder, ended at
// the child time limit; 1618, another installation running, waited for and
// retried, 1619, the package not opened yet, retried once, each retry
// traced: transient_retry.h) and deletes the work folder with everything in it.
// No step is checked: each runs whatever the one before did. work_folder must
// be a folder this run created; it goes through remove_folder_tree
// (entry_removal.h), which follows no link, not even one that appears while
// it runs.
DriverOutcome install_driver_and_clean_up(const std::string& work_folder);

}  // namespace install
