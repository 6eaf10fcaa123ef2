#include "automation.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>

namespace automation {
namespace {

constexpr UINT kCodePage = 936;
constexpr UINT kSendTimeoutMs = 60000;

void sleep_a_little() { Sleep(20); }

struct FindWindowArgs {
  DWORD pid;
  std::wstring title;
  HWND found;
};

BOOL CALLBACK find_top_window(HWND hwnd, LPARAM lp) {
  auto* args = reinterpret_cast<FindWindowArgs*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != args->pid || !IsWindowVisible(hwnd)) return TRUE;
  wchar_t buffer[512] = {};
  GetWindowTextW(hwnd, buffer, 512);
  if (args->title == buffer) {
    args->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

struct FindChildArgs {
  int id;
  HWND found;
};

BOOL CALLBACK find_child(HWND hwnd, LPARAM lp) {
  auto* args = reinterpret_cast<FindChildArgs*>(lp);
  if (GetDlgCtrlID(hwnd) == args->id) {
    args->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

struct FindBoxArgs {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK find_box(HWND hwnd, LPARAM lp) {
  auto* args = reinterpret_cast<FindBoxArgs*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != args->pid || !IsWindowVisible(hwnd)) return TRUE;
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (std::wstring(cls) == L"#32770") {
    args->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

std::string wide_text(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &length)) return "";
  std::wstring buffer(length + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&buffer[0]), SMTO_NORMAL,
                      kSendTimeoutMs, &got);
  buffer.resize(got);
  return narrow(buffer);
}

}  // namespace

std::string setup_exe_path() { return SETUP_EXE_PATH; }

std::string unique_temp_folder(const std::string& tag) {
  static std::atomic<int> counter{0};
  char base[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, base);
  for (;;) {
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "%s%s_%lu_%lu_%d", base, tag.c_str(), GetCurrentProcessId(), GetTickCount(),
                  counter++);
    if (CreateDirectoryA(name, nullptr)) return std::string(name) + "\\";
    if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
  }
}

std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  std::string pattern = folder;
  if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
  pattern += "*";
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return names;
}

std::wstring widen(const std::string& gbk) {
  if (gbk.empty()) return L"";
  int n = MultiByteToWideChar(kCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(kCodePage, 0, gbk.data(), static_cast<int>(gbk.size()), &wide[0], n);
  return wide;
}

std::string narrow(const std::wstring& wide) {
  if (wide.empty()) return "";
  int n = WideCharToMultiByte(kCodePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string gbk(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(kCodePage, 0, wide.data(), static_cast<int>(wide.size()), &gbk[0], n, nullptr, nullptr);
  return gbk;
}

SetupProcess::~SetupProcess() {
  if (process_) {
    if (running()) {
      TerminateProcess(process_, 255);
      WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
  }
}

bool SetupProcess::start(const std::string& exe, const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& current_folder, const std::string& arguments) {
  // The child's environment: ours with the overrides applied (names compared
  // case-insensitively, as Windows does). Everything goes through the wide
  // call, texts converted by code page 936, so GBK paths on the command line
  // arrive whatever the test's own code page.
  std::map<std::wstring, std::wstring> vars;
  std::map<std::wstring, std::wstring> spelled;
  auto add = [&](const std::wstring& name, const std::wstring& value) {
    std::wstring upper = name;
    CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    vars[upper] = value;
    spelled[upper] = name;
  };
  LPWCH block = GetEnvironmentStringsW();
  for (LPWCH p = block; *p; p += wcslen(p) + 1) {
    std::wstring entry = p;
    size_t eq = entry.find(L'=', 1);
    if (eq == std::wstring::npos) continue;
    add(entry.substr(0, eq), entry.substr(eq + 1));
  }
  FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : env) add(widen(name), widen(value));
  std::wstring env_block;
  for (const auto& [upper, value] : vars) env_block += spelled[upper] + L"=" + value + L'\0';
  env_block += L'\0';

  std::wstring command = L"\"" + widen(exe) + L"\"";
  if (!arguments.empty()) command += L" " + widen(arguments);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  const std::wstring wide_exe = widen(exe), wide_folder = widen(current_folder);
  if (!CreateProcessW(wide_exe.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                      &env_block[0], current_folder.empty() ? nullptr : wide_folder.c_str(), &si, &pi)) {
    return false;
  }
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
  return true;
}

bool SetupProcess::start_setup(const std::string& temp_folder) {
  return start(setup_exe_path(), {{"TEMP", temp_folder}, {"TMP", temp_folder}});
}

HWND SetupProcess::find_window(const std::string& title) const {
  FindWindowArgs args{pid_, widen(title), nullptr};
  EnumWindows(find_top_window, reinterpret_cast<LPARAM>(&args));
  return args.found;
}

HWND SetupProcess::wait_for_window(const std::string& title, int timeout_ms) {
  DWORD start = GetTickCount();
  for (;;) {  // looks at least once
    if (HWND found = find_window(title)) {
      window_ = found;
      return window_;
    }
    if (!running() || static_cast<int>(GetTickCount() - start) >= timeout_ms) return nullptr;
    sleep_a_little();
  }
}

HWND SetupProcess::control(int id) const {
  if (!window_) return nullptr;
  FindChildArgs args{id, nullptr};
  EnumChildWindows(window_, find_child, reinterpret_cast<LPARAM>(&args));
  return args.found;
}

std::string SetupProcess::window_text(HWND hwnd) const { return hwnd ? wide_text(hwnd) : ""; }

std::string SetupProcess::text(int id) const { return window_text(control(id)); }

std::vector<std::string> SetupProcess::list_items(int id) const {
  std::vector<std::string> items;
  HWND list = control(id);
  if (!list) return items;
  LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    if (length < 0) break;
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    LRESULT got = SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&buffer[0]));
    buffer.resize(got < 0 ? 0 : static_cast<size_t>(got));
    items.push_back(narrow(buffer));
  }
  return items;
}

bool SetupProcess::visible(int id) const {
  HWND hwnd = control(id);
  return hwnd && IsWindowVisible(hwnd);
}

bool SetupProcess::enabled(int id) const {
  HWND hwnd = control(id);
  return hwnd && IsWindowEnabled(hwnd);
}

int SetupProcess::checked(int id) const {
  HWND hwnd = control(id);
  if (!hwnd) return -1;
  return SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

RECT SetupProcess::rect_in_parent(int id) const {
  RECT r = {};
  HWND hwnd = control(id);
  if (!hwnd) return r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool SetupProcess::click(int id) {
  HWND hwnd = control(id);
  if (!hwnd) return false;
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(hwnd, BM_CLICK, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &result) != 0;
}

bool SetupProcess::post_click(int id) {
  HWND hwnd = control(id);
  return hwnd && PostMessageW(hwnd, BM_CLICK, 0, 0);
}

bool SetupProcess::type_text(int id, const std::string& text) {
  HWND hwnd = control(id);
  if (!hwnd) return false;
  SendMessageW(hwnd, EM_SETSEL, 0, -1);
  std::wstring wide = widen(text);
  SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(wide.c_str()));
  return true;
}

bool SetupProcess::wait_for_message_box(MessageBoxInfo* info, int timeout_ms) {
  FindBoxArgs args{pid_, nullptr};
  DWORD start = GetTickCount();
  // Looks at least once, so a timeout of 0 asks "is one shown now?".
  for (;;) {
    args.found = nullptr;
    EnumWindows(find_box, reinterpret_cast<LPARAM>(&args));
    if (args.found) {
      info->hwnd = args.found;
      info->title = wide_text(args.found);
      info->text = wide_text(GetDlgItem(args.found, 0xFFFF));
      info->thread_id = GetWindowThreadProcessId(args.found, nullptr);
      return true;
    }
    if (!running() || static_cast<int>(GetTickCount() - start) >= timeout_ms) return false;
    sleep_a_little();
  }
}

int SetupProcess::message_box_flags(const MessageBoxInfo& box) const {
  if (!process_ || !box.hwnd) return -1;
  int buttons = 0;
  if (GetDlgItem(box.hwnd, IDCANCEL)) buttons = MB_OKCANCEL;
  for (int id : {IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
    if (GetDlgItem(box.hwnd, id)) return -1;
  if (!GetDlgItem(box.hwnd, IDOK)) return -1;

  DWORD icon = 0;
  const bool ok = run_in_process(BOX_ICON_PROBE_DLL, "box_icon", box.hwnd, &icon);
  if (!ok || icon == 1) return -1;
  return static_cast<int>(icon) | buttons;
}

bool SetupProcess::run_in_process(const std::string& dll, const char* function, void* arg, DWORD* result) const {
  if (!process_) return false;
  // LoadLibraryA lies at the same address in every process of a session
  // (kernel32 is mapped once); the export is found at the same offset from
  // wherever the DLL lands in the setup.
  HMODULE local = LoadLibraryA(dll.c_str());
  if (!local) return false;
  const FARPROC export_here = GetProcAddress(local, function);
  const uintptr_t offset = reinterpret_cast<uintptr_t>(export_here) - reinterpret_cast<uintptr_t>(local);
  auto run_remote = [&](LPTHREAD_START_ROUTINE start, void* start_arg, DWORD* exit_code) {
    HANDLE thread = CreateRemoteThread(process_, nullptr, 0, start, start_arg, 0, nullptr);
    if (!thread) return false;
    const bool done =
        WaitForSingleObject(thread, kSendTimeoutMs) == WAIT_OBJECT_0 && GetExitCodeThread(thread, exit_code);
    CloseHandle(thread);
    return done;
  };
  void* remote_name = VirtualAllocEx(process_, nullptr, dll.size() + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  DWORD module = 0;
  const bool ok =
      export_here && remote_name && WriteProcessMemory(process_, remote_name, dll.c_str(), dll.size() + 1, nullptr) &&
      run_remote(reinterpret_cast<LPTHREAD_START_ROUTINE>(
                     reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA"))),
                 remote_name, &module) &&
      module != 0 &&
      run_remote(reinterpret_cast<LPTHREAD_START_ROUTINE>(static_cast<uintptr_t>(module) + offset), arg, result);
  if (remote_name) VirtualFreeEx(process_, remote_name, 0, MEM_RELEASE);
  FreeLibrary(local);
  return ok;
}

bool SetupProcess::wait_for_no_message_box(int timeout_ms) {
  FindBoxArgs args{pid_, nullptr};
  DWORD start = GetTickCount();
  for (;;) {
    args.found = nullptr;
    EnumWindows(find_box, reinterpret_cast<LPARAM>(&args));
    if (!args.found) return true;
    if (static_cast<int>(GetTickCount() - start) >= timeout_ms) return false;
    sleep_a_little();
  }
}

bool SetupProcess::answer(const MessageBoxInfo& box, int button) {
  HWND hwnd = GetDlgItem(box.hwnd, button);
  return hwnd && PostMessageW(hwnd, BM_CLICK, 0, 0);
}

bool SetupProcess::wait_for_exit(DWORD* exit_code, int timeout_ms) {
  if (!process_ || WaitForSingleObject(process_, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) return false;
  GetExitCodeProcess(process_, exit_code);
  return true;
}

bool SetupProcess::running() const {
  return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

namespace {
struct AnyWindowArgs {
  DWORD pid;
  bool found;
};
BOOL CALLBACK find_any_window(HWND hwnd, LPARAM lp) {
  auto* args = reinterpret_cast<AnyWindowArgs*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == args->pid && IsWindowVisible(hwnd)) {
    args->found = true;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

bool SetupProcess::shows_a_window() const {
  AnyWindowArgs args{pid_, false};
  EnumWindows(find_any_window, reinterpret_cast<LPARAM>(&args));
  return args.found;
}

}  // namespace automation
