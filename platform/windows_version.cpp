/*
 * Reads the running Windows version from RtlGetVersion, found in the already loaded ntdll. If the
 * module, the function or the call fails, the result is the zero-initialised version.
 */
#include "platform/windows_version.h"

#include <windows.h>

namespace platform {

WindowsVersion running_windows_version() {
  WindowsVersion version;
  // ntdll is mapped into every process: no load, no search.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!ntdll) return version;
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  auto get_version = reinterpret_cast<RtlGetVersionFunction>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (!get_version) return version;
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof info;
  // A nonzero status means failure, and every field then stays zero.
  if (get_version(&info) != 0) return version;
  version.major = info.dwMajorVersion;
  version.minor = info.dwMinorVersion;
  version.build = info.dwBuildNumber;
  return version;
}

}  // namespace platform
