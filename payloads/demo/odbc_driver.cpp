// Demo stand-in for the ODBC driver library that the driver package installs.
// It loads and answers the setup entry point of an ODBC driver; it does not
// talk to a database. Not part of the setup program.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// ConfigDriver as the ODBC installer calls it: nothing to configure.
extern "C" __declspec(dllexport) BOOL WINAPI ConfigDriver(HWND, WORD, LPCSTR, LPCSTR, LPSTR message,
                                                         WORD message_max, WORD* message_out) {
  if (message && message_max > 0) message[0] = '\0';
  if (message_out) *message_out = 0;
  return TRUE;
}
