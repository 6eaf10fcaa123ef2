#include "platform/single_instance.h"

#include <windows.h>

namespace platform {

bool claim_single_instance(const std::string& name) {
  // Not owned at creation: the name's existence is the signal, so a copy that
  // dies leaves nothing abandoned behind. The handle is never closed.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  if (!mutex) return false;  // ERROR_ACCESS_DENIED: it exists, held by another account
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  return true;
}

}  // namespace platform
