#pragma once
// The setup's start-up check of its own file (install/payload_integrity.h):
// before anything is created, in the unattended run; in the wizard on a
// thread of its own that reads once the window is up, so that the window
// shows at once whatever the payloads weigh, and before anything is created.
#include <functional>

namespace wizard {

// What the user is told about a damaged setup file.
extern const char kSetupDamagedText[];

// Notice the check's thread posts to the window when it has finished.
constexpr int kSetupCheckNotice = 2;
// Notice the window's created event posts to itself: it arrives once the
// window is shown and painted, and lets the check read the payloads.
constexpr int kWindowUpNotice = 3;

// The unattended run: checks the three payloads now, on the calling thread.
// True when they match the checksums the build stored; false otherwise, and
// the caller ends with kExitSetupDamaged. Creates nothing: call before
// anything that could.
bool CheckSetupIntact();

// The wizard: starts check (by default the payloads' check) on a thread of
// its own and returns at once. The thread opens nothing and reads nothing
// until SetupCheckMayGo (the window is up) or AwaitSetupCheck (the result is
// needed) lets it: the window's start keeps the processor to itself while
// the payloads are read after it. passed runs later on the interface thread,
// once, when the result is taken and the file is intact (the wizard opens its
// /LOG= file there). Without a thread the check runs here, before returning.
// The thread only computes and posts kSetupCheckNotice (platform/ui/toolkit.h),
// so the interface thread may wait for it. Call on the thread that becomes
// the interface thread; once per process (a test may start another once the
// last one's result has been taken).
void StartSetupCheck(std::function<void()> passed, std::function<bool()> check = {});

// Any thread: lets the check's thread begin (the window is up). Once is
// enough; later calls change nothing.
void SetupCheckMayGo();

// Interface thread: takes the check's result when there is one and it has not
// been taken, and does nothing while the check runs. Intact: runs passed.
// Damaged: shows kSetupDamagedText (flags 16, title "安装错误提示！") and ends
// the program with kExitSetupDamaged, whatever page is up. For the check's
// notice and the window's created event (a check that ran without a thread
// ended before the toolkit existed and posted its notice to nobody).
void TakeSetupCheckResult();

// Interface thread: lets the check begin if it has not, waits for its result
// with the busy pointer while the check still runs, and takes it
// (TakeSetupCheckResult). Returns only when the file is intact; otherwise the
// program ends with kExitSetupDamaged.
// Call before anything that creates a folder or a file: page 5's folders,
// log and work folder, the /LOG= file, the end of the run.
void AwaitSetupCheck();

// For tests: observer runs on the interface thread each time AwaitSetupCheck
// starts waiting for a check still running, with the busy pointer up (a test
// releases a check it holds from there). nullptr: none.
void SetSetupCheckWaitObserver(void (*observer)());

}  // namespace wizard
