#include "platform/single_instance.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

#include "platform/os_error.h"

namespace platform {

bool claim_single_instance(InstanceObjects& objects) {
  using Made = InstanceObjects::Made;
  if (objects.enter_admin_namespace() == Made::kFailed) return objects.create_global_mutex() == Made::kNew;
  if (objects.create_namespace_mutex() != Made::kNew) return false;
  objects.create_global_mutex();  // whatever it gives: only a sign for copies outside the namespace
  return true;
}

bool join_single_instance(InstanceObjects& objects) {
  using Made = InstanceObjects::Made;
  if (objects.enter_admin_namespace() == Made::kFailed) return objects.create_global_mutex() != Made::kFailed;
  if (objects.create_namespace_mutex() == Made::kFailed) return false;
  objects.create_global_mutex();  // as in the claim: only a sign
  return true;
}

namespace {

// The namespace calls exist from Windows Vista on; they are looked up at run
// time so the program still starts where they are missing (Wine 8 exports
// only a stub of CreateBoundaryDescriptorW).
struct NamespaceCalls {
  using CreateBoundary = HANDLE(WINAPI*)(LPCWSTR, ULONG);
  using AddSid = BOOL(WINAPI*)(HANDLE*, PSID);
  using DeleteBoundary = VOID(WINAPI*)(HANDLE);
  using CreateNamespace = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPVOID, LPCWSTR);
  using OpenNamespace = HANDLE(WINAPI*)(LPVOID, LPCWSTR);
  using CloseNamespace = BOOLEAN(WINAPI*)(HANDLE, ULONG);

  NamespaceCalls() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto find = [kernel](const char* name) { return reinterpret_cast<void*>(GetProcAddress(kernel, name)); };
    create_boundary = reinterpret_cast<CreateBoundary>(find("CreateBoundaryDescriptorW"));
    add_sid = reinterpret_cast<AddSid>(find("AddSIDToBoundaryDescriptor"));
    delete_boundary = reinterpret_cast<DeleteBoundary>(find("DeleteBoundaryDescriptor"));
    create_namespace = reinterpret_cast<CreateNamespace>(find("CreatePrivateNamespaceW"));
    open_namespace = reinterpret_cast<OpenNamespace>(find("OpenPrivateNamespaceW"));
    close_namespace = reinterpret_cast<CloseNamespace>(find("ClosePrivateNamespace"));
  }
  bool complete() const {
    return create_boundary && add_sid && delete_boundary && create_namespace && open_namespace && close_namespace;
  }

  CreateBoundary create_boundary = nullptr;
  AddSid add_sid = nullptr;
  DeleteBoundary delete_boundary = nullptr;
  CreateNamespace create_namespace = nullptr;
  OpenNamespace open_namespace = nullptr;
  CloseNamespace close_namespace = nullptr;
};

// An ASCII text in UTF-16 with its terminating zero. (A vector: std::wstring
// would link libstdc++'s wide string code into the setup for this alone.)
std::vector<wchar_t> widen_ascii(const std::string& text) {
  std::vector<wchar_t> out(text.begin(), text.end());
  out.push_back(L'\0');
  return out;
}

// A mutex that nobody owns: kNew when this call made it (the handle is then
// kept for the rest of the process), kExists when it was there (the handle
// kept only with keep_existing).
InstanceObjects::Made create_mutex(const std::string& name, bool keep_existing) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  // ERROR_ACCESS_DENIED: it exists, made by another account.
  if (!mutex) return InstanceObjects::Made::kFailed;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (!keep_existing) CloseHandle(mutex);
    return InstanceObjects::Made::kExists;
  }
  return InstanceObjects::Made::kNew;
}

class Win32InstanceObjects : public InstanceObjects {
 public:
  Win32InstanceObjects(const SingleInstanceNames& names, bool joining) : names_(names), joining_(joining) {}

  // A refused copy lets go of the namespace at once: once its creator has
  // ended it can no longer be opened, and while other handles to it stay open
  // one of the same name may not be made anew, so a copy started then would
  // fall back to the Global name.
  void leave_namespace() {
    if (namespace_) NamespaceCalls().close_namespace(namespace_, 0);
    namespace_ = nullptr;
  }

  Made enter_admin_namespace() override {
    const NamespaceCalls calls;
    if (!calls.complete()) {
      trace_failure("CreatePrivateNamespaceW", names_.namespace_name, "系统不提供私有命名空间，改用 " + names_.global_name);
      return Made::kFailed;
    }
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD sid_size = sizeof administrators;
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &sid_size))
      return traced("CreateWellKnownSid");
    const std::vector<wchar_t> name = widen_ascii(names_.namespace_name);
    HANDLE boundary = calls.create_boundary(name.data(), 0);
    if (!boundary) return traced("CreateBoundaryDescriptorW");
    if (!calls.add_sid(&boundary, administrators)) {
      traced("AddSIDToBoundaryDescriptor");
      calls.delete_boundary(boundary);
      return Made::kFailed;
    }
    // Administrators and SYSTEM may open it; nobody else can reach what is
    // inside, nor make it first (they are outside the boundary).
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;;GA;;;BA)(A;;GA;;;SY)", SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
      traced("ConvertStringSecurityDescriptorToSecurityDescriptorA");
      calls.delete_boundary(boundary);
      return Made::kFailed;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    Made made = Made::kFailed;
    // A namespace lives as long as its creator's handle: one that exists but
    // cannot be opened was closed in between, and is made anew.
    for (int attempt = 0; attempt < 3; ++attempt) {
      namespace_ = calls.create_namespace(&attributes, boundary, name.data());
      if (namespace_) {
        made = Made::kNew;
        break;
      }
      if (GetLastError() != ERROR_ALREADY_EXISTS) {
        traced("CreatePrivateNamespaceW");  // outside the boundary: not elevated
        break;
      }
      namespace_ = calls.open_namespace(boundary, name.data());
      if (namespace_) {
        made = Made::kExists;
        break;
      }
      if (attempt == 2) traced("OpenPrivateNamespaceW");
    }
    LocalFree(descriptor);
    calls.delete_boundary(boundary);
    // The namespace handle stays open for the rest of the process.
    return made;
  }

  Made create_namespace_mutex() override {
    return create_mutex(names_.namespace_name + "\\" + names_.mutex_name, joining_);
  }
  Made create_global_mutex() override { return create_mutex(names_.global_name, joining_); }

 private:
  Made traced(const char* call) {
    trace_os_failure(call, names_.namespace_name, GetLastError());
    return Made::kFailed;
  }

  SingleInstanceNames names_;
  bool joining_ = false;
  HANDLE namespace_ = nullptr;
};

}  // namespace

bool claim_single_instance(const SingleInstanceNames& names) {
  Win32InstanceObjects objects(names, false);
  const bool claimed = claim_single_instance(objects);
  if (!claimed) objects.leave_namespace();
  return claimed;
}

bool join_single_instance(const SingleInstanceNames& names) {
  Win32InstanceObjects objects(names, true);
  const bool joined = join_single_instance(objects);
  if (!joined) objects.leave_namespace();
  return joined;
}

}  // namespace platform
