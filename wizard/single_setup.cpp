#include "wizard/single_setup.h"

#include "install/one_at_a_time.h"
#include "platform/ui/toolkit.h"

namespace wizard {

const char kAlreadyRunningText[] = "安装向导已经在运行中，请不要重复运行！";

bool ClaimSingleSetup() { return install::claim_installation(); }

void ReportAlreadyRunning() { platform::ui::message_box(kAlreadyRunningText, platform::ui::kMbIconExclamation, "向导提示！"); }

}  // namespace wizard
