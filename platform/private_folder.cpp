#include "platform/private_folder.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "platform/os_error.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

FolderCreationObserver g_observer = nullptr;

std::string descriptor_text(PSECURITY_DESCRIPTOR descriptor) {
  char* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                            &text, nullptr))
    return "?";
  std::string out = text;
  LocalFree(text);
  return out;
}

}  // namespace

std::string private_folder_sddl() {
  // P: protected, nothing inherited. OICI: files and folders made inside get
  // the same entries. BA = Administrators, SY = SYSTEM.
  return "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
}

std::string program_folder_sddl() {
  // BU = Users: read, list and run, no write.
  return "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
}

void set_folder_creation_observer(FolderCreationObserver observer) { g_observer = observer; }

bool create_folder_with_access(const std::string& path, const std::string& sddl, uint32_t* os_error) {
  // The failed call is traced with the folder's path; a taken name is an
  // answer the caller acts on (drawing again), not traced.
  auto fail = [os_error, &path](const char* call, DWORD error) {
    if (error != ERROR_ALREADY_EXISTS) trace_os_failure(call, path, error);
    if (os_error) *os_error = error;
    SetLastError(error);
    return false;
  };
  if (path.empty()) return fail("CreateDirectoryW", ERROR_INVALID_NAME);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!sddl.empty() &&
      !ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
    return fail("ConvertStringSecurityDescriptorToSecurityDescriptorA", GetLastError());
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  if (g_observer) g_observer(path, descriptor ? descriptor_text(descriptor) : std::string());
  const BOOL made = CreateDirectoryW(wide_name(path).c_str(), descriptor ? &attributes : nullptr);
  const DWORD error = made ? ERROR_SUCCESS : GetLastError();
  if (descriptor) LocalFree(descriptor);
  return made ? true : fail("CreateDirectoryW", error);
}

bool create_private_folder(const std::string& path, uint32_t* os_error) {
  return create_folder_with_access(path, private_folder_sddl(), os_error);
}

}  // namespace platform
