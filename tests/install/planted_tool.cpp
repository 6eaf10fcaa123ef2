// Stands in for a regsvr32.exe, cmd.exe or msiexec.exe planted next to the
// setup or in its current folder. Running it leaves a marker file in the
// folder named by PLANTED_MARKER_DIR, so a test sees that it ran.
#include <windows.h>

#include <string>

int main(int, char** argv) {
  char dir[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("PLANTED_MARKER_DIR", dir, sizeof dir);
  if (n == 0 || n >= sizeof dir) return 3;
  std::string name = argv[0];
  size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::string marker = std::string(dir) + "\\ran-" + name + ".txt";
  HANDLE h = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return 0;
}
