/*
 * Reads a folder's owner and access list into a FolderSecurity, either from the folder itself or
 * from SDDL text, and can set an owner and a protected list on a folder. Both readers go through
 * fill, which turns the owner SID and each entry into string SIDs, masks and flags. Each path
 * frees the descriptor Windows allocated with LocalFree only after its owner and list are no
 * longer needed, since both point into it. Errors that a call returns rather than sets are traced
 * and then set as the thread's last error.
 */
#include "platform/folder_security.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "platform/os_error.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

// Empty when sid is null or cannot be converted; the text is copied before its buffer is freed.
std::string sid_text(PSID sid) {
  char* text = nullptr;
  if (!sid || !ConvertSidToStringSidA(sid, &text)) return std::string();
  std::string out = text;
  LocalFree(text);
  return out;
}

// The owner and entries of an owner SID and a list as Windows gives them.
void fill(PSID owner, PACL dacl, BOOL dacl_present, FolderSecurity* out) {
  out->owner = sid_text(owner);
  out->entries.clear();
  // A list that is absent and a null list both mean no list at all, unlike an empty list, which
  // allows nobody anything.
  out->null_list = !dacl_present || !dacl;
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    // An entry Windows cannot return is skipped, so entries may hold fewer than AceCount items.
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
    AccessEntry entry;
    entry.allow = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
    entry.inherit_only = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
    // Other entry types keep allow false and their mask and sid as AccessEntry's defaults.
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE) {
      auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);  // same layout for both
      entry.mask = ace->Mask;
      entry.sid = sid_text(&ace->SidStart);
    }
    out->entries.push_back(entry);
  }
}

}  // namespace

bool read_folder_security(const std::string& path, FolderSecurity* out) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring name = wide_name(path);
  const DWORD error = GetNamedSecurityInfoW(&name[0], SE_FILE_OBJECT,
                                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                                            &dacl, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) {
    trace_os_failure("GetNamedSecurityInfoW", path, error);
    // GetNamedSecurityInfoW returns its error instead of setting it, so it is set here for the
    // caller.
    SetLastError(error);
    return false;
  }
  // GetNamedSecurityInfoW reports a null list as a null dacl, so presence is passed as TRUE and
  // null_list follows from dacl alone.
  fill(owner, dacl, TRUE, out);
  // owner and dacl point into descriptor, so it is freed only after fill has copied them.
  LocalFree(descriptor);
  return true;
}

bool folder_security_of_sddl(const std::string& sddl, FolderSecurity* out) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(wide_name(sddl).c_str(), SDDL_REVISION_1, &descriptor,
                                                            nullptr))
    return false;
  PSID owner = nullptr;
  BOOL owner_defaulted = FALSE, dacl_present = FALSE, dacl_defaulted = FALSE;
  PACL dacl = nullptr;
  const bool ok = GetSecurityDescriptorOwner(descriptor, &owner, &owner_defaulted) &&
                  GetSecurityDescriptorDacl(descriptor, &dacl_present, &dacl, &dacl_defaulted);
  // out is left unchanged when either part cannot be read.
  if (ok) fill(owner, dacl, dacl_present, out);
  LocalFree(descriptor);
  return ok;
}

bool reset_folder_owner_and_access(const std::string& path, const std::string& sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(wide_name(sddl).c_str(), SDDL_REVISION_1, &descriptor,
                                                            nullptr)) {
    const DWORD error = GetLastError();
    trace_os_failure("ConvertStringSecurityDescriptorToSecurityDescriptorW", sddl, error);
    return false;
  }
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  // dacl points into descriptor and is used by the set call before the LocalFree below.
  GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  // The Administrators group as owner: no user keeps the owner's right to
  // change the list again.
  BYTE admins[SECURITY_MAX_SID_SIZE];
  DWORD admins_size = sizeof admins;
  DWORD error = ERROR_SUCCESS;
  if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &admins_size)) {
    error = GetLastError();
  } else {
    std::wstring name = wide_name(path);
    // The protected flag keeps the parent's inheritable entries off the folder, and owner and list
    // change in a single call.
    error = SetNamedSecurityInfoW(&name[0], SE_FILE_OBJECT,
                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                      PROTECTED_DACL_SECURITY_INFORMATION,
                                  admins, nullptr, dacl, nullptr);
  }
  LocalFree(descriptor);
  if (error != ERROR_SUCCESS) {
    trace_os_failure("SetNamedSecurityInfoW", path, error);
    SetLastError(error);
    return false;
  }
  return true;
}

}  // namespace platform
