#include "platform/resources.h"

#include <windows.h>

#include "platform/os_error.h"

namespace platform {

ResourceBytes find_rcdata(unsigned id) {
  ResourceBytes bytes;
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!found) {
    trace_os_failure("FindResourceA", "RCDATA " + std::to_string(id), GetLastError());
    return bytes;
  }
  DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) {
    trace_os_failure("LoadResource", "RCDATA " + std::to_string(id), GetLastError());
    return bytes;
  }
  bytes.data = static_cast<const uint8_t*>(data);
  bytes.size = size;
  return bytes;
}

}  // namespace platform
