/*
 * Writes the driver package, runs msiexec from the system folder until the retry delay says stop,
 * then removes the work folder in every case. Each step's result goes into a DriverOutcome.
 */
#include "install/finish.h"

#include "install/entry_removal.h"
#include "install/payloads.h"
#include "platform/os_error.h"
#include "platform/process.h"
#include "platform/transient_retry.h"

namespace install {

const char kRestartNeededText[] = "驱动程序已安装，需要重新启动计算机才能完成安装。请在方便时重新启动计算机。";

std::string driver_install_command(const std::string& system_folder, const std::string& package_path) {
  return system_folder + "msiexec.exe /i \"" + package_path + "\" /qn /norestart";
}

bool DriverOutcome::succeeded() const {
  // 3010 and 1641 count as success because the package was installed; restart_needed tells them
  // apart from 0.
  return written && started && !timed_out && (exit_code == 0 || exit_code == 3010 || exit_code == 1641);
}

bool DriverOutcome::restart_needed() const { return succeeded() && (exit_code == 3010 || exit_code == 1641); }

DriverOutcome install_driver_and_clean_up(const std::string& work_folder) {
  DriverOutcome outcome;
  const std::string package = work_folder + "OBDCE.msi";
  outcome.written = write_payload(Payload::DriverPackage, package);
  // os_error keeps the first failure: later steps set it only while it is still 0.
  if (!outcome.written) outcome.os_error = platform::last_os_error();
  const std::string system = platform::system_folder();
  // Never run a bare "msiexec.exe": it would be looked up next to the setup.
  if (!system.empty()) {
    const std::string command = driver_install_command(system, package);
    // retry counts the runs from 1. A zero delay or a timed-out run ends the loop, leaving the
    // last run's results in outcome.
    for (int retry = 1;; ++retry) {
      const platform::ChildRun run = platform::run_child(command, system);
      outcome.started = run.started;
      outcome.timed_out = run.timed_out;
      outcome.exit_code = run.exit_code;
      if (!run.started) {
        if (outcome.os_error == 0) outcome.os_error = run.os_error;
        break;
      }
      const uint32_t delay = run.timed_out ? 0 : platform::msiexec_retry_delay_ms(run.exit_code, retry);
      if (delay == 0) break;
      platform::trace_retry("msiexec", command, run.exit_code, retry, delay);
      platform::wait_before_retry(delay);
    }
  } else if (outcome.os_error == 0) {
    outcome.os_error = platform::last_os_error();
  }
  // This runs whether or not the driver step worked, so the package written there goes too.
  remove_folder_tree(work_folder);
  return outcome;
}

}  // namespace install
