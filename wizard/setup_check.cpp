#include "wizard/setup_check.h"

#include "install/payload_integrity.h"
#include "platform/ui/toolkit.h"

namespace wizard {

const char kSetupDamagedText[] = "对不起，安装程序文件已损坏，请重新下载后再运行！";

bool CheckSetupIntact(bool show_message) {
  if (install::embedded_payloads_intact()) return true;
  if (show_message) platform::ui::message_box(kSetupDamagedText, platform::ui::kMbIconHand, "安装错误提示！");
  return false;
}

}  // namespace wizard
