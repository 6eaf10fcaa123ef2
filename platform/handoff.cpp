#include "platform/handoff.h"

#include <windows.h>

#include <vector>

#include "platform/os_error.h"
#include "platform/transient_retry.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

void close_if_open(void*& h) {
  if (h) CloseHandle(h);
  h = nullptr;
}

// What the trace names the pipe by.
constexpr char kPipe[] = "交接管道";

// Traces the call that just failed; false. The last error stays the call's.
bool traced(const char* call, const std::string& subject) {
  trace_os_failure(call, subject, GetLastError());
  return false;
}

bool write_all(HANDLE h, const void* data, DWORD size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD wrote = 0;
    if (!WriteFile(h, p, size, &wrote, nullptr) || wrote == 0) return traced("WriteFile", kPipe);
    p += wrote;
    size -= wrote;
  }
  return true;
}

bool read_all(HANDLE h, void* data, DWORD size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    DWORD got = 0;
    if (!ReadFile(h, p, size, &got, nullptr) || got == 0) return traced("ReadFile", kPipe);
    p += got;
    size -= got;
  }
  return true;
}

}  // namespace

Handoff::~Handoff() {
  close_if_open(read_end_);
  close_if_open(write_end_);
  close_if_open(self_);
}

bool Handoff::prepare(uintptr_t* answer_handle, uintptr_t* waiter_handle) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return traced("CreatePipe", kPipe);
  read_end_ = read_end;
  write_end_ = write_end;
  // Only the write end goes to the second process.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, SYNCHRONIZE, TRUE, 0))
    return traced("DuplicateHandle", kPipe);
  self_ = self;
  *answer_handle = reinterpret_cast<uintptr_t>(write_end);
  *waiter_handle = reinterpret_cast<uintptr_t>(self);
  return true;
}

bool Handoff::start(const std::string& command_line, const std::string& current_folder) {
  if (!write_end_ || !self_) return false;
  std::wstring line = wide_name(command_line);
  // Only the two prepared handles are inherited, whatever else is open.
  HANDLE inherited[2] = {write_end_, self_};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributes(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  bool ok = InitializeProcThreadAttributeList(list, 1, 0, &size) &&
            UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                      nullptr, nullptr);
  STARTUPINFOEXW si = {};
  si.StartupInfo.cb = sizeof si;
  si.lpAttributeList = ok ? list : nullptr;
  PROCESS_INFORMATION pi = {};
  const DWORD flags = ok ? EXTENDED_STARTUPINFO_PRESENT : 0;
  // Its own current folder: one inherited from this process (the program
  // folder, after a double-click in Explorer) would stay in use while the
  // second process runs, and could not be removed.
  const std::wstring folder = wide_name(current_folder);
  // The copy was written a moment ago: a scanner still reading it fails the
  // start with a sharing violation or access denied, retried by the common
  // rule (transient_retry.h), each retry traced.
  const bool started = retry_transient("CreateProcessW", command_line, true, [&] {
    std::wstring attempt = line;  // CreateProcessW may write into it
    return CreateProcessW(nullptr, &attempt[0], nullptr, nullptr, TRUE, flags, nullptr,
                          current_folder.empty() ? nullptr : folder.c_str(), &si.StartupInfo, &pi) != FALSE;
  });
  if (!started) traced("CreateProcessW", command_line);
  if (ok) DeleteProcThreadAttributeList(list);
  if (started) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // The pipe reports the second process's end only once no copy of its write
  // end is left here.
  close_if_open(write_end_);
  close_if_open(self_);
  return started;
}

bool Handoff::wait_for_answer(int32_t* code, std::string* text) {
  if (!read_end_) return false;
  int32_t header[2] = {0, 0};
  if (!read_all(read_end_, header, sizeof header) || header[1] < 0 || header[1] > (1 << 20)) return false;
  std::string body(static_cast<size_t>(header[1]), '\0');
  if (!body.empty() && !read_all(read_end_, &body[0], static_cast<DWORD>(body.size()))) return false;
  *code = header[0];
  *text = body;
  return true;
}

bool send_handoff_answer(uintptr_t answer_handle, int32_t code, const std::string& text) {
  HANDLE h = reinterpret_cast<HANDLE>(answer_handle);
  if (!h || GetFileType(h) != FILE_TYPE_PIPE) return false;
  const int32_t header[2] = {code, static_cast<int32_t>(text.size())};
  const bool ok = write_all(h, header, sizeof header) &&
                  (text.empty() || write_all(h, text.data(), static_cast<DWORD>(text.size())));
  CloseHandle(h);
  return ok;
}

bool wait_for_first_process(uintptr_t waiter_handle, unsigned timeout_ms) {
  HANDLE h = reinterpret_cast<HANDLE>(waiter_handle);
  if (!h) return false;
  const bool ended = WaitForSingleObject(h, timeout_ms) == WAIT_OBJECT_0;
  CloseHandle(h);
  return ended;
}

}  // namespace platform
