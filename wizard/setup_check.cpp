#include "wizard/setup_check.h"

#include "install/payload_integrity.h"
#include "platform/ui/toolkit.h"

namespace wizard {

bool CheckSetupIntact() {
  if (install::embedded_payloads_intact()) return true;
  ui::message_box("对不起，安装程序文件已损坏，请重新下载后再运行！", ui::kMbIconHand, "安装错误提示！");
  return false;
}

}  // namespace wizard
