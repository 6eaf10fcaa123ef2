#include "platform/resources.h"

#include <windows.h>

namespace platform {

ResourceBytes find_rcdata(unsigned id) {
  ResourceBytes bytes;
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));  // RT_RCDATA
  if (!found) return bytes;
  DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return bytes;
  bytes.data = static_cast<const uint8_t*>(data);
  bytes.size = size;
  return bytes;
}

}  // namespace platform
