#pragma once
// Resource IDs of the setup program's own resources (wizard.rc).
#define IDR_WIZARD_BACKGROUND 900  // RCDATA: the 600 x 400 background JPEG
