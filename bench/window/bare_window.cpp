// The bare window program: the least a Win32 program does to show a window
// (register a class, create a 600 x 400 popup window titled "bare window",
// show it, pump messages). The first-window and memory benchmarks start it
// the same way as the setup and set the setup's figures against it. With
// SETUP_STEP_TIMES naming a file it appends its step times there as the setup
// does (platform/step_times.h, same format; written here so the program links
// nothing of the setup's beyond the platform start below).
//
// Built twice. bare_window.exe is the program as described. With
// BARE_WINDOW_PLATFORM defined (bare_window_platform.exe, which also carries
// the setup's manifest and imports the same system DLLs) it first does the
// platform start the setup's window needs, and nothing else: the DLL search
// restricted to the system folder, comctl32 loaded from there with
// InitCommonControlsEx for the setup's classes (mark "common_controls"), and
// OleInitialize, which the background picture's decoder needs (mark "com").
// Its window is the same bare window, so (this program − bare_window.exe) is
// what that start costs, and the setup's time above it is the setup's own.
#include <windows.h>

#ifdef BARE_WINDOW_PLATFORM
#include <commctrl.h>
#include <ole2.h>
#include <olectl.h>
#include <shellapi.h>
#include <wincrypt.h>

#include "platform/dll_search.h"
#endif

#include <cstdio>

namespace {

HANDLE g_steps = INVALID_HANDLE_VALUE;

// Appends "<step> <microseconds>", the time at *at or now.
void mark_step(const char* step, const LARGE_INTEGER* at = nullptr) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  if (at) now = *at;
  if (g_steps == INVALID_HANDLE_VALUE) return;
  QueryPerformanceFrequency(&frequency);
  const unsigned long long count = now.QuadPart, f = frequency.QuadPart;
  char line[96];
  const int length = std::snprintf(line, sizeof line, "%s %llu\n", step, count / f * 1000000ULL + count % f * 1000000ULL / f);
  DWORD written = 0;
  WriteFile(g_steps, line, static_cast<DWORD>(length), &written, nullptr);
}

#ifdef BARE_WINDOW_PLATFORM
// One function of each system DLL the setup imports and this program would
// not otherwise: the loader maps the same DLLs before main as for the setup
// (CryptoAPI for the payload digest, the picture's decoder and drawing, the
// Shell). Never called.
__attribute__((used)) const void* const kSameImports[] = {
    reinterpret_cast<const void*>(&CryptAcquireContextW), reinterpret_cast<const void*>(&OleLoadPicture),
    reinterpret_cast<const void*>(&CreateCompatibleDC), reinterpret_cast<const void*>(&ShellExecuteW)};

// The setup's platform start before its window (platform/ui initialise()):
// false when comctl32 or COM cannot be started.
bool start_platform() {
  platform::restrict_dll_search_to_system_folder();
  HMODULE comctl32 = static_cast<HMODULE>(platform::load_system_dll("comctl32.dll"));
  using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto init = comctl32 ? reinterpret_cast<InitFn>(reinterpret_cast<void*>(
                                   GetProcAddress(comctl32, "InitCommonControlsEx")))
                             : nullptr;
  // The toolkit resolves these two as well: comctl32 is started only when all three are there.
  if (!init || !GetProcAddress(comctl32, "SetWindowSubclass") || !GetProcAddress(comctl32, "DefSubclassProc"))
    return false;
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  init(&icc);
  mark_step("common_controls");
  const bool com = SUCCEEDED(OleInitialize(nullptr));
  mark_step("com");
  return com;
}
#endif

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  char steps[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA("SETUP_STEP_TIMES", steps, MAX_PATH);
  if (n > 0 && n < MAX_PATH)
    g_steps = CreateFileA(steps, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  mark_step("main", &start);
#ifdef BARE_WINDOW_PLATFORM
  if (!start_platform()) return 1;
#endif
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = "BareWindow";
  if (!RegisterClassA(&window_class)) return 1;
  const int width = 600, height = 400;
  HWND hwnd = CreateWindowExA(WS_EX_APPWINDOW, "BareWindow", "bare window", WS_POPUP,
                              (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                              width, height, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  mark_step("window");
  ShowWindow(hwnd, SW_SHOW);
  mark_step("shown");
  UpdateWindow(hwnd);
  mark_step("painted");
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
#ifdef BARE_WINDOW_PLATFORM
  OleUninitialize();
#endif
  return 0;
}
