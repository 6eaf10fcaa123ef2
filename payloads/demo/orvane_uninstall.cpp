// Demo stand-in for the uninstaller: tells the user where it runs and whether
// the setup's uninstall.log is beside it, then ends. The real uninstaller,
// which reads that log, replaces it. Not part of the setup program.
#include <windows.h>
#include <shlwapi.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 1;
  PathRemoveFileSpecA(path);  // steps over GBK double-byte characters
  char log_path[MAX_PATH + 16];
  wsprintfA(log_path, "%s\\uninstall.log", path);
  bool has_log = GetFileAttributesA(log_path) != INVALID_FILE_ATTRIBUTES;
  char text[MAX_PATH + 160];
  wsprintfA(text, "Orvane 卸载程序（演示版）\r\n\r\n程序目录：%s\r\n卸载记录 uninstall.log：%s", path,
            has_log ? "存在" : "未找到");
  MessageBoxA(nullptr, text, "Orvane 卸载程序", MB_OK | MB_ICONINFORMATION);
  return has_log ? 0 : 2;
}
