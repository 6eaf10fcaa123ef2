#pragma once
// The wizard's module-level state: everything that outlives one event.
// Texts are GBK byte strings owned by the globals (std::string copies).
#include <atomic>
#include <cstdint>
#include <string>

namespace wizard {

extern std::string WorkFolderKey;   // fixed key text; only draws the work folder's name
extern std::string WorkFolder;      // temp folder + six hex digits + "\"; made on entering page 5
extern bool WorkFolderCreated;      // this run created WorkFolder: only then may it be deleted
// Wizard page 0..7. Atomic because two threads use it: the interface thread
// navigates, and the install worker's failure path writes 4 (install_pages.cpp)
// while the interface thread may be reading it to answer Exit or a close.
extern std::atomic<int32_t> CurrentPage;
extern std::string AppFolder;       // program folder, fixed on entering page 4
extern std::string DataFolder;      // database folder, fixed on entering page 4
extern intptr_t WorkerThreadHandle; // install worker thread; the worker closes it (InstallWorker says why)

// Releases WorkFolderKey, WorkFolder, AppFolder and DataFolder in that order.
// Registered as the toolkit's exit routine, so it runs once however the
// process ends.
void ReleaseGlobals();

// Fixes the work folder, switches visual style 1 on and shows the wizard
// window modally; returns 0 once the window has been destroyed.
int StartUp();

// The window's created event: CurrentPage := 0, then page 0 through GoToPage;
// then kWindowUpNotice posted (it arrives after the first paint and lets the
// start-up check begin) and the check's result taken if it is there
// (TakeSetupCheckResult).
void WizardCreated();

}  // namespace wizard
