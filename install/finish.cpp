#include "install/finish.h"

#include "install/payloads.h"
#include "platform/files.h"
#include "platform/process.h"

namespace install {

std::string driver_install_command(const std::string& system_folder, const std::string& package_path) {
  return system_folder + "msiexec.exe /i \"" + package_path + "\" /qn";
}

void install_driver_and_clean_up(const std::string& work_folder) {
  const std::string package = work_folder + "OBDCE.msi";
  write_payload(Payload::DriverPackage, package);
  const std::string system = platform::system_folder();
  // Never run a bare "msiexec.exe": it would be looked up next to the setup.
  if (!system.empty()) {
    platform::run_program(driver_install_command(system, package), true, platform::kShowHidden);
  }
  platform::delete_directory(work_folder);
}

}  // namespace install
