#pragma once
// The setup's start-up check of its own file.

namespace wizard {

// What the user is told about a damaged setup file.
extern const char kSetupDamagedText[];

// Checks the three payloads against the checksums the build stored in the
// program (install/payload_integrity.h). True when they match. Otherwise,
// with show_message, shows kSetupDamagedText (flags 16, title
// "安装错误提示！") and waits for the user; returns false either way, and the
// caller ends with kExitSetupDamaged (the unattended run shows nothing). Creates
// nothing: call before StartUp, so that a damaged download leaves no work
// folder, no folders and no uninstall log behind.
bool CheckSetupIntact(bool show_message = true);

}  // namespace wizard
