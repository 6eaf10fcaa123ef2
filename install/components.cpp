/*
 * Lists the four component files and builds regsvr32's silent unregistration command.
 */
#include "install/components.h"

namespace install {

const char* const kComponentFiles[4] = {"barcodex.ocx", "BarCode.dll", "gregn50.dll", "ReportX.ocx"};

std::string unregistration_command(const std::string& system_folder, const std::string& component_path) {
  // system_folder is joined with no separator added.
  return system_folder + "regsvr32.exe /u /s \"" + component_path + "\"";
}

}  // namespace install
