// Demo stand-in for the database server program (bin/ of the database
// archive): reads the port from ..\my.ini next to its bin folder, prints one
// line and ends. Not part of the setup program.
#include <windows.h>
#include <shlwapi.h>

#include <cstdio>

int main() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 1;
  PathRemoveFileSpecA(path);  // ...\bin
  PathRemoveFileSpecA(path);  // the server's folder
  char ini[MAX_PATH + 16];
  wsprintfA(ini, "%s\\my.ini", path);
  UINT port = GetPrivateProfileIntA("mysqld", "port", 0, ini);
  if (port == 0) {
    std::printf("demo database server: no port in %s\n", ini);
    return 2;
  }
  std::printf("demo database server: configuration %s, port %u\n", ini, port);
  return 0;
}
