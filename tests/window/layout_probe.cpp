// Loaded into a running setup by the scaling tests (SetupProcess::run_in_process):
// measures what only the setup's own process can, its fonts and the common
// controls it loaded. Each export runs as a remote thread and answers in its
// exit code.
#include <windows.h>
#include <shlwapi.h>

#include <string>

namespace {

std::wstring text_of(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, &text[0], static_cast<int>(text.size()))));
  return text;
}

}  // namespace

// The text of control `hwnd` in the font it is drawn with (WM_GETFONT): the
// widest of its lines (split at CR LF) unwrapped, to the end of its last
// glyph's ink, in the low 16 bits; in bits
// 16 to 23 the rows it takes word-wrapped at the control's client width
// (DT_WORDBREAK, an empty line one row); in bits 24 to 31 the font's row
// pitch without internal leading (the rows of the setup's drawn labels).
// 0 when it cannot be measured.
extern "C" __declspec(dllexport) DWORD WINAPI measure_text(LPVOID control) {
  HWND hwnd = static_cast<HWND>(control);
  HDC dc = GetDC(hwnd);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  RECT client;
  GetClientRect(hwnd, &client);
  const std::wstring text = text_of(hwnd);
  LONG widest = 0;
  DWORD rows = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(L"\r\n", start);
    const std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    SIZE size = {};
    if (!line.empty()) {
      GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
      // The ink ends where the last glyph's does: a full-width colon or
      // comma leaves the right part of its cell blank (its C space).
      ABC last = {};
      if (GetCharABCWidthsW(dc, line.back(), line.back(), &last) && last.abcC > 0) size.cx -= last.abcC;
    }
    if (size.cx > widest) widest = size.cx;
    RECT calc = {0, 0, client.right, 0};
    if (!line.empty())
      DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &calc,
                DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    rows += tm.tmHeight > 0 && calc.bottom > tm.tmHeight ? (calc.bottom + tm.tmHeight - 1) / tm.tmHeight : 1;
    if (end == std::wstring::npos) break;
    start = end + 2;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  const DWORD pitch = static_cast<DWORD>(tm.tmHeight - tm.tmInternalLeading);
  if (widest > 0xFFFF || rows > 0xFF || pitch > 0xFF) return 0;
  return static_cast<DWORD>(widest) | (rows << 16) | (pitch << 24);
}

extern "C" __declspec(dllexport) DWORD WINAPI measure_text(LPVOID control);

namespace {

struct Report {
  HANDLE file;
  DWORD lines;
};

// EnumChildWindows callback: one line "id widest rows pitch" (measure_text)
// for each visible-or-not control with a text.
BOOL CALLBACK report_control(HWND hwnd, LPARAM lp) {
  auto* report = reinterpret_cast<Report*>(lp);
  if (GetWindowTextLengthW(hwnd) == 0) return TRUE;
  const DWORD m = measure_text(hwnd);
  const std::string line = std::to_string(GetDlgCtrlID(hwnd)) + " " + std::to_string(m & 0xFFFF) + " " +
                           std::to_string((m >> 16) & 0xFF) + " " + std::to_string(m >> 24) + "\n";
  DWORD written = 0;
  WriteFile(report->file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  ++report->lines;
  return TRUE;
}

// The module holding the window procedure of `control`'s class: the DLL its
// kind of control comes from. nullptr when unknown.
HMODULE class_module(HWND control) {
  const auto procedure = reinterpret_cast<LPCWSTR>(GetClassLongPtrW(control, GCLP_WNDPROC));
  HMODULE module = nullptr;
  if (!procedure || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                            GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                        procedure, &module))
    return nullptr;
  return module;
}

}  // namespace

// The module the standard control `hwnd` (the progress bar) comes from, as
// its handle (a 32-bit process: the whole address); 0 when unknown.
extern "C" __declspec(dllexport) DWORD WINAPI controls_module(LPVOID control) {
  return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(class_module(static_cast<HWND>(control))));
}

// The version that module reports (DllGetVersion), major in the high word,
// minor in the low one; 0 when unknown.
extern "C" __declspec(dllexport) DWORD WINAPI controls_version(LPVOID control) {
  HMODULE module = class_module(static_cast<HWND>(control));
  if (!module) return 0;
  auto get_version = reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetVersion")));
  DLLVERSIONINFO info = {};
  info.cbSize = sizeof info;
  if (!get_version || FAILED(get_version(&info))) return 0;
  return (info.dwMajorVersion << 16) | (info.dwMinorVersion & 0xFFFF);
}

// Measures the text of every control of `window` that has one (as
// measure_text) and writes one line per control, "id widest rows pitch", to
// layout_probe.txt in the temporary folder of the setup (replaced each call):
// one remote call for the whole window. The number of lines; 0 when the
// file could not be made.
extern "C" __declspec(dllexport) DWORD WINAPI measure_all_texts(LPVOID window) {
  wchar_t folder[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH - 20) return 0;
  Report report = {CreateFileW((std::wstring(folder, n) + L"layout_probe.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                               nullptr, CREATE_ALWAYS, 0, nullptr),
                   0};
  if (report.file == INVALID_HANDLE_VALUE) return 0;
  EnumChildWindows(static_cast<HWND>(window), report_control, reinterpret_cast<LPARAM>(&report));
  CloseHandle(report.file);
  return report.lines;
}
