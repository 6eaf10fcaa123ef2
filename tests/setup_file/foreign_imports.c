/* A program whose import table names two DLLs that are not KnownDLLs. Never
   run: only its import table is read. */
#include <windows.h>
#include <commctrl.h>
#include <zlib.h>

int main(void) {
  InitCommonControls();
  return zlibVersion()[0] == '1' ? 0 : 1;
}
