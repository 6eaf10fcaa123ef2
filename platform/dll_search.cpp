#include "platform/dll_search.h"

#include <windows.h>

#include <string>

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

void* load_system_dll(const char* name) {
  // The LOAD_LIBRARY_SEARCH_* flags exist exactly where AddDllDirectory does.
  if (GetProcAddress(GetModuleHandleA("kernel32.dll"), "AddDllDirectory"))
    return LoadLibraryExA(name, nullptr, 0x00000800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */);
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return LoadLibraryA((std::string(folder, length) + "\\" + name).c_str());
}

}  // namespace platform
