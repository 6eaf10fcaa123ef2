#pragma once
// The setup's start-up check of its own file.

namespace wizard {

// Checks the three payloads against the checksums the build stored in the
// program (install/payload_integrity.h). True when they match. Otherwise
// shows "对不起，安装程序文件已损坏，请重新下载后再运行！" (flags 16, title
// "安装错误提示！"), waits for the user and returns false; the caller then
// ends with kExitSetupDamaged. Creates nothing either way: call before
// StartUp, so that a damaged download leaves no work folder, no folders and
// no log behind.
bool CheckSetupIntact();

}  // namespace wizard
