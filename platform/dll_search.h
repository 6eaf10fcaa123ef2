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

// Loads a DLL that is not on Windows' KnownDLLs list (comctl32.dll) from the
// system folder only, never by a bare name through the search order:
// LoadLibraryExA with LOAD_LIBRARY_SEARCH_SYSTEM32 where the system has it
// (Windows 8 on, Windows 7 with KB2533623), else by its full path under
// GetSystemDirectoryA. The bare name of the first case keeps the manifest's
// side-by-side choice (common controls version 6); the full path may give the
// system folder's own copy (version 5, the classic look). The module, or
// nullptr when it cannot be loaded. Never freed: it lives for the run.
void* load_system_dll(const char* name);

}  // namespace platform
