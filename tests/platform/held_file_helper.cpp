// A stand-in for a scanner and for a child that never ends, for the retry and
// time-limit tests.
//   held_file_helper hold FILE HELD_EVENT RELEASE_EVENT
//     opens FILE with no sharing at all, sets HELD_EVENT, waits until
//     RELEASE_EVENT is set (no time-out: released only when told), closes the
//     file and ends with 0.
//   held_file_helper forever
//     never ends by itself.
//   held_file_helper folder FILE
//     writes its current folder into FILE and ends with 0.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "forever") == 0) {
    for (;;) Sleep(INFINITE);
  }
  if (argc == 3 && std::strcmp(argv[1], "folder") == 0) {
    char folder[MAX_PATH + 1] = {};
    const DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
    HANDLE out = CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return 2;
    DWORD wrote = 0;
    WriteFile(out, folder, n, &wrote, nullptr);
    CloseHandle(out);
    return 0;
  }
  if (argc != 5 || std::strcmp(argv[1], "hold") != 0) return 2;
  HANDLE file = CreateFileA(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
  HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
  if (!held || !release) return 4;
  SetEvent(held);
  WaitForSingleObject(release, INFINITE);
  CloseHandle(file);
  return 0;
}
