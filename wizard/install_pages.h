#pragma once
// The pages that change the machine: page 5 starts the install worker, page 6
// makes the shortcuts and registers the components, and the Exit button and
// close requests are guarded while the installation is under way.
#include <cstdint>

#include "wizard/exit_codes.h"

namespace wizard {

// Exit code of a run whose installation failed, so a script that runs the
// setup sees the failure (0 would report it as success).
constexpr int kInstallFailedExitCode = kExitInstallStopped;

// Notice the worker posts to the window when both archives are installed.
constexpr int kWorkerFinishedNotice = 1;

// Starts decoding the program archive into memory on a thread of its own
// (install/decoded_ahead.h), so that page 5 finds it done: called once the
// start-up check has passed, in the wizard only. Page 5's worker writes those
// bytes and frees them; until then they are held, as page 5 would hold them
// while decoding. Interface thread, before StartInstallWorker.
void StartDecodingProgram();

// Page 5: makes the work folder (create_work_folder: WorkFolder becomes the
// folder this run created, WorkFolderCreated true; none made stops the
// installation with the copy step's message), then starts InstallWorker on
// its own thread, its handle in WorkerThreadHandle, and returns at once. Next stays disabled until the
// worker's finished notice arrives, so page 6 never overlaps the worker's use
// of the uninstall log.
void StartInstallWorker();

// The process's exit code: kInstallFailedExitCode once a failure has stopped
// the installation, else 0.
int RunExitCode();

// The window's notice event (interface thread).
void WorkerNotice(int code);

// Page 6's entry actions: the ticked shortcuts with their log records, the
// component registration, then Back disabled once more.
void EnterComponentsPage();

// Click of the Exit button 按钮3: refused on pages 5 and 6; elsewhere it
// first waits for the start-up check (AwaitSetupCheck); on page 7 the
// driver package is installed and the work folder removed (only one this run
// created: WorkFolderCreated); then the program
// ends with RunExitCode().
void ExitPressed();

// The window's can-be-closed event: refused (false) on pages 5 and 6.
bool CloseRequested();

}  // namespace wizard
