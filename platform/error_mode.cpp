#include "platform/error_mode.h"

#include <windows.h>

namespace platform {

void quiet_system_error_boxes() {
  // SetErrorMode returns the previous mode; reading it sets 0 for a moment,
  // which is harmless this early (no other thread yet).
  const UINT previous = SetErrorMode(0);
  SetErrorMode(previous | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

}  // namespace platform
