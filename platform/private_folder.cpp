#include "platform/private_folder.h"

#include <windows.h>
#include <sddl.h>

#include "platform/os_error.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

// The running user's SID as text ("S-1-5-18" for SYSTEM); empty on failure.
std::string running_user_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::string();
  std::string sid_text;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size > 0) {
    std::string buffer(size, '\0');
    if (GetTokenInformation(token, TokenUser, &buffer[0], size, &size)) {
      char* text = nullptr;
      if (ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(&buffer[0])->User.Sid, &text)) {
        sid_text = text;
        LocalFree(text);
      }
    }
  }
  CloseHandle(token);
  return sid_text;
}

}  // namespace

std::string private_folder_sddl() {
  const std::string user = running_user_sid();
  if (user.empty()) return std::string();
  // P: protected, nothing inherited. OICI: files and folders made inside get
  // the same entries. SY = SYSTEM, BA = Administrators.
  return "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + ")";
}

bool create_private_folder(const std::string& path, uint32_t* os_error) {
  // The failed call is traced with the folder's path.
  auto fail = [os_error, &path](const char* call, DWORD error) {
    trace_os_failure(call, path, error);
    if (os_error) *os_error = error;
    return false;
  };
  if (path.empty()) return fail("CreateDirectoryW", ERROR_INVALID_NAME);
  const std::string sddl = private_folder_sddl();
  if (sddl.empty()) return fail("GetTokenInformation", GetLastError());
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return fail("ConvertStringSecurityDescriptorToSecurityDescriptorA", GetLastError());
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  const BOOL made = CreateDirectoryW(wide_name(path).c_str(), &attributes);
  const DWORD error = made ? ERROR_SUCCESS : GetLastError();
  LocalFree(descriptor);
  return made ? true : fail("CreateDirectoryW", error);
}

}  // namespace platform
