#include "platform/dll_search.h"

#include <windows.h>

namespace platform {

bool restrict_dll_search_to_system_folder() {
  // An empty DLL directory removes the current folder from the search order.
  SetDllDirectoryA("");
  // Looked up at run time: Windows 7 has it only with KB2533623.
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
  return set_default != nullptr && set_default(0x00000800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */) != 0;
}

}  // namespace platform
