#include "platform/desktop_user.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

#include "platform/os_error.h"

namespace platform {

namespace {

// The user SID of a process token as text; empty when it cannot be read.
std::string token_user_sid(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::string();
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size ? size : 1);
  std::string text;
  if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    char* sid = nullptr;
    if (ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
      text = sid;  // an SID text is ASCII
      LocalFree(sid);
    }
  }
  CloseHandle(token);
  return text;
}

}  // namespace

std::string process_user_sid() {
  const std::string sid = token_user_sid(GetCurrentProcess());
  if (sid.empty()) trace_os_failure("OpenProcessToken", "本进程", GetLastError());
  return sid;
}

ShellOwner desktop_shell_owner() {
  ShellOwner owner;
  HWND shell = GetShellWindow();
  if (!shell) return owner;
  owner.shell_found = true;
  DWORD process_id = 0;
  GetWindowThreadProcessId(shell, &process_id);
  if (!process_id) return owner;
  // PROCESS_QUERY_LIMITED_INFORMATION (Vista on) is enough for the token.
  HANDLE process = OpenProcess(0x1000, FALSE, process_id);
  if (!process) return owner;
  owner.sid = token_user_sid(process);
  CloseHandle(process);
  return owner;
}

}  // namespace platform
