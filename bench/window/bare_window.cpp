// The bare window program: the least a Win32 program does to show a window
// (register a class, create a 600 x 400 popup window titled "bare window",
// show it, pump messages). The first-window and memory benchmarks start it
// the same way as the setup and set the setup's figures against it. With
// SETUP_STEP_TIMES naming a file it appends its step times there as the setup
// does (platform/step_times.h, same format; written here so the program links
// nothing of the setup's).
#include <windows.h>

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
  return 0;
}
