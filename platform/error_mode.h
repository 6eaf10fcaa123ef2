#pragma once
// The system's own error boxes, which nobody answers in an unattended run.

namespace platform {

// SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX), keeping the
// flags already set: a drive without a disk (a card reader's letter typed on
// page 2) or a file that cannot be opened fails the call instead of raising
// "There is no disk in the drive" (which under /S as SYSTEM nobody can
// dismiss). Inherited by the children the program starts. Call first thing
// in main, before any file or drive is touched.
void quiet_system_error_boxes();

}  // namespace platform
