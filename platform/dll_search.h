#pragma once
// Where the setup lets Windows look for DLLs it loads on demand.

namespace platform {

// Restricts the DLL search of this process to the system folder and drops the
// current folder from it, so a DLL planted next to a downloaded setup or in
// its current folder is never loaded with the setup's rights. Call first
// thing at start-up, before anything loads a DLL on demand. False when the
// system lacks SetDefaultDllDirectories (Windows 7 without its update); the
// current folder is still dropped then.
bool restrict_dll_search_to_system_folder();

}  // namespace platform
