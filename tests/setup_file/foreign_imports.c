/* A program whose import table names two DLLs that are not KnownDLLs. Never
   run: only its import table is read. zlib1.dll's import library is made in
   the build from zlib1.def, so no zlib package is needed. */
#include <windows.h>
#include <commctrl.h>

__declspec(dllimport) const char *zlibVersion(void);

int main(void) {
  InitCommonControls();
  return zlibVersion()[0] == '1' ? 0 : 1;
}
