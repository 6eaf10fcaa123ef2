#include "wizard/single_setup.h"

#include "platform/single_instance.h"
#include "platform/ui/toolkit.h"

namespace wizard {

const char kSetupMutexName[] = "Global\\OrvanePelmoraSetup-4ed8a63e-d9c9-4d46-b141-64a90f03b142";
const char kSetupNamespaceName[] = "OrvanePelmoraSetup-4ed8a63e-d9c9-4d46-b141-64a90f03b142";
const char kAlreadyRunningText[] = "安装向导已经在运行中，请不要重复运行！";

bool ClaimSingleSetup() {
  return platform::claim_single_instance(platform::SingleInstanceNames{kSetupNamespaceName, "Setup", kSetupMutexName});
}

void ReportAlreadyRunning() { platform::ui::message_box(kAlreadyRunningText, platform::ui::kMbIconExclamation, "向导提示！"); }

}  // namespace wizard
