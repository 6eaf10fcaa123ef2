/* A component whose unregistration never ends: DllUnregisterServer sets the
 * event the test waits for, then waits for ever. The uninstaller's temporary
 * copy waits for regsvr32 in turn, so the test can end the copy at a known
 * point of its work. */
#include <windows.h>

__declspec(dllexport) HRESULT __stdcall DllUnregisterServer(void) {
  HANDLE started = OpenEventA(EVENT_MODIFY_STATE, FALSE, "OrvaneUninstallTest-Unregistering");
  if (started) {
    SetEvent(started);
    CloseHandle(started);
  }
  Sleep(INFINITE);
  return S_OK;
}

__declspec(dllexport) HRESULT __stdcall DllRegisterServer(void) { return S_OK; }
