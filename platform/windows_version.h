#pragma once
// The version of Windows the program runs on, as the system itself has it.
#include <cstdint>

namespace platform {

struct WindowsVersion {
  uint32_t major = 0;  // 6 for Windows 7 and 8, 10 for Windows 10 and 11
  uint32_t minor = 0;  // 1 for Windows 7, 2 for 8, 3 for 8.1
  uint32_t build = 0;  // 7601, 9200, 19045, 22631 and the like
};

// The running system's version from ntdll's RtlGetVersion, which tells the
// truth: GetVersionEx says 6.2 on every later Windows to a program whose
// manifest does not name them. All zero when it cannot be read (then callers
// take the oldest behaviour). Any thread.
WindowsVersion running_windows_version();

}  // namespace platform
