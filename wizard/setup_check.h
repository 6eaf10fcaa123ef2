#pragma once
// The setup's start-up check of its own file.

namespace wizard {

// What the user is told about a damaged setup file.
extern const char kSetupDamagedText[];

// The check of the three payloads against the checksums the build stored in
// the program (install/payload_integrity.h), in two halves so that the window
// toolkit can start while the payloads are read. StartSetupCheck begins it on
// a thread of its own (or runs it at once when no thread can be had) and
// returns. SetupCheckFinished waits for the result: true when they match;
// otherwise, with show_message, shows kSetupDamagedText (flags 16, title
// "安装错误提示！") and waits for the user, and returns false either way; the
// caller then ends with kExitSetupDamaged (the unattended run shows nothing).
// Call each once, in that order, on the same thread, before StartUp; between
// the two create nothing that outlives the process and show nothing, so that
// a damaged download leaves no work folder, no folders and no uninstall log
// behind.
void StartSetupCheck();
bool SetupCheckFinished(bool show_message = true);

}  // namespace wizard
