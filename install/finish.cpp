#include "install/finish.h"

#include "install/entry_removal.h"
#include "install/payloads.h"
#include "platform/os_error.h"
#include "platform/process.h"

namespace install {

std::string driver_install_command(const std::string& system_folder, const std::string& package_path) {
  return system_folder + "msiexec.exe /i \"" + package_path + "\" /qn";
}

bool DriverOutcome::succeeded() const {
  return written && started && (exit_code == 0 || exit_code == 3010 || exit_code == 1641);
}

DriverOutcome install_driver_and_clean_up(const std::string& work_folder) {
  DriverOutcome outcome;
  const std::string package = work_folder + "OBDCE.msi";
  outcome.written = write_payload(Payload::DriverPackage, package);
  if (!outcome.written) outcome.os_error = platform::last_os_error();
  const std::string system = platform::system_folder();
  // Never run a bare "msiexec.exe": it would be looked up next to the setup.
  if (!system.empty()) {
    uint32_t os_error = 0;
    outcome.started = platform::run_program(driver_install_command(system, package), true, platform::kShowHidden,
                                            &outcome.exit_code, &os_error);
    if (!outcome.started && outcome.os_error == 0) outcome.os_error = os_error;
  } else if (outcome.os_error == 0) {
    outcome.os_error = platform::last_os_error();
  }
  remove_folder_tree(work_folder);
  return outcome;
}

}  // namespace install
