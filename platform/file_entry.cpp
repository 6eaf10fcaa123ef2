/*
 * Works on files and folders through handles to the entries themselves. FileEntry must be opened
 * before facts, entry_names, final_path or remove are called. The remove call marks the entry for
 * deletion and closes the handle, which is what deletes it. The free functions trace their own
 * failures. Both FileEntry and final_path_of turn a handle into a GBK path without the long prefix
 * through final_path_of_handle. create_private_folder keeps drawing random names until a
 * CreateDirectoryW call succeeds.
 */
#include "platform/file_entry.h"

#include <windows.h>
#include <sddl.h>

#include "platform/integer_text.h"
#include "platform/os_error.h"
#include "platform/transient_retry.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

uint64_t filetime_value(const FILETIME& t) {
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// "\\?\C:\x" gives "C:\x"; "\\?\UNC\server\share" gives "\\server\share".
std::string without_long_prefix(std::string path) {
  // The UNC prefix is 8 characters. substr(7) keeps its last backslash, so "\\?\UNC\srv\s" gives
  // "\" plus "\srv\s", which is "\\srv\s".
  if (path.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\" + path.substr(7);
  if (path.compare(0, 4, "\\\\?\\") == 0) return path.substr(4);
  return path;
}

// Traces the call that just failed with the path it was about; false. The
// thread's last error stays the call's.
bool traced(const char* call, const std::string& path) {
  trace_os_failure(call, path, GetLastError());
  return false;
}

// GetFinalPathNameByHandleW returns the size it needs when the buffer is too small. Any n of
// MAX_PATH * 2 or more therefore means the path did not fit, and the result is empty.
std::string final_path_of_handle(HANDLE h) {
  wchar_t buf[MAX_PATH * 2];
  DWORD n = GetFinalPathNameByHandleW(h, buf, MAX_PATH * 2, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n == 0) traced("GetFinalPathNameByHandleW", "");
  std::string path;
  // A path with a character GBK cannot hold is none the callers could compare.
  if (n == 0 || n >= MAX_PATH * 2 || !wide_to_gbk(buf, n, &path)) return "";
  return without_long_prefix(path);
}

}  // namespace

FileEntry::~FileEntry() { close(); }

// Only valid handles are ever stored, so nullptr alone marks the closed state.
void FileEntry::close() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
}

bool FileEntry::open(const std::string& path, unsigned long* error) {
  // Closes any handle already held, so calling open again never leaks the previous one.
  close();
  const std::wstring wide = wide_name(path);
  HANDLE h = INVALID_HANDLE_VALUE;
  // A scanner holding the file without sharing its deletion is waited out
  // (transient_retry.h): the removal opens it here.
  retry_transient("CreateFileW", path, false, [&] {
    // DELETE access is what remove needs to set the delete disposition. FILE_WRITE_ATTRIBUTES lets
    // remove clear the read-only flag.
    h = CreateFileW(wide.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return h != INVALID_HANDLE_VALUE;
  });
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return false;
  }
  handle_ = h;
  return true;
}

bool FileEntry::facts(EntryFacts* out) const {
  BY_HANDLE_FILE_INFORMATION info;
  if (!handle_ || !GetFileInformationByHandle(handle_, &info)) return false;
  out->folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  out->link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  out->last_write = filetime_value(info.ftLastWriteTime);
  out->creation = filetime_value(info.ftCreationTime);
  out->size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return true;
}

bool FileEntry::entry_names(std::vector<std::string>* names, unsigned long* error) const {
  names->clear();
  auto fail = [error](DWORD code) {
    if (error) *error = code;
    return false;
  };
  if (!handle_) return fail(ERROR_INVALID_HANDLE);
  // The handle from open has no FILE_LIST_DIRECTORY access. The listing therefore goes through a
  // second handle to the same object instead of reopening the path.
  HANDLE list = ReOpenFile(handle_, FILE_LIST_DIRECTORY | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_FLAG_BACKUP_SEMANTICS);
  if (list == INVALID_HANDLE_VALUE) return fail(GetLastError());
  std::vector<char> buffer(64 * 1024);
  DWORD code = ERROR_SUCCESS;
  // Each call continues the enumeration where the last one stopped and fills the buffer with a
  // chain of records. The loop ends when a call fails.
  while (GetFileInformationByHandleEx(list, FileIdBothDirectoryInfo, buffer.data(), static_cast<DWORD>(buffer.size()))) {
    for (size_t at = 0;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
      // FileNameLength counts bytes, and the name is not terminated. For example, 10 bytes give 5
      // wide characters.
      const int wide_count = static_cast<int>(info->FileNameLength / sizeof(WCHAR));
      // A name with no GBK form comes back with '?' in it, which no entry
      // may carry: opening it as itself then fails, and nothing is removed
      // through a wrong name.
      std::string name;
      if (!wide_to_gbk(info->FileName, static_cast<size_t>(wide_count), &name))
        name = gbk_text(std::wstring(info->FileName, static_cast<size_t>(wide_count)));
      if (name != "." && name != "..") names->push_back(name);
      // A NextEntryOffset of 0 marks the last record in this buffer.
      if (info->NextEntryOffset == 0) break;
      at += info->NextEntryOffset;
    }
  }
  code = GetLastError();
  CloseHandle(list);
  // ERROR_NO_MORE_FILES means the listing finished. Any other error gives false, and the names
  // already collected stay in *names.
  return code == ERROR_NO_MORE_FILES ? true : fail(code);
}

std::string FileEntry::final_path() const { return handle_ ? final_path_of_handle(handle_) : ""; }

bool FileEntry::remove(unsigned long* error) {
  if (!handle_) {
    if (error) *error = ERROR_INVALID_HANDLE;
    return false;
  }
  FILE_BASIC_INFO basic = {};
  // Deletion through the disposition fails on a read-only file, so the flag is cleared first. If
  // this step fails, its result is ignored and the disposition attempt still runs.
  if (GetFileInformationByHandleEx(handle_, FileBasicInfo, &basic, sizeof basic) &&
      (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
    basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    // In FILE_BASIC_INFO an attribute value of 0 means "leave unchanged", so a file with no other
    // attributes gets FILE_ATTRIBUTE_NORMAL instead.
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(handle_, FileBasicInfo, &basic, sizeof basic);
  }
  FILE_DISPOSITION_INFO disposition = {TRUE};
  const bool ok = SetFileInformationByHandle(handle_, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
  if (!ok && error) *error = GetLastError();
  // The marked entry disappears once its last handle closes. For that reason the handle is closed
  // here whether or not the marking succeeded.
  close();
  return ok;
}

std::string final_path_of(const std::string& path) {
  // Without FILE_FLAG_OPEN_REPARSE_POINT, a link is followed, so the result is the path of its
  // target.
  HANDLE h = CreateFileW(wide_name(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Nothing there is an answer.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) traced("CreateFileW", path);
    return "";
  }
  std::string out = final_path_of_handle(h);
  CloseHandle(h);
  return out;
}

// Reads 64 KB at a time until ReadFile reports 0 bytes. After a failed read, *bytes keeps what was
// read before the failure.
bool read_whole_file(const std::string& path, std::string* bytes) {
  bytes->clear();
  HANDLE h = CreateFileW(wide_name(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return traced("CreateFileW", path);
  bool ok = true;
  char buf[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
      ok = traced("ReadFile", path);
      break;
    }
    if (got == 0) break;
    bytes->append(buf, got);
  }
  CloseHandle(h);
  return ok;
}

bool copy_new_file(const std::string& from, const std::string& to) {
  // TRUE asks CopyFileW to fail when to already exists.
  return CopyFileW(wide_name(from).c_str(), wide_name(to).c_str(), TRUE) || traced("CopyFileW", from + " → " + to);
}

bool delete_at_reboot(const std::string& path) {
  return MoveFileExW(wide_name(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) || traced("MoveFileExW", path);
}

bool move_file_on_volume(const std::string& from, const std::string& to) {
  const std::wstring wide_from = wide_name(from), wide_to = wide_name(to);
  // A scanner holding the file for a moment is waited out (transient_retry.h).
  return retry_transient("MoveFileExW", from, false,
                         [&] { return MoveFileExW(wide_from.c_str(), wide_to.c_str(), 0) != FALSE; }) ||
         traced("MoveFileExW", from + " → " + to);
}

std::string own_program_path() {
  wchar_t buf[MAX_PATH + 1];
  // GetModuleFileNameW returns the full buffer size when it had to truncate the path. n >=
  // MAX_PATH + 1 therefore rejects a truncated path.
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH + 1);
  std::string path;
  if (n == 0 || n >= MAX_PATH + 1 || !wide_to_gbk(buf, n, &path)) return "";
  return path;
}

std::string create_private_folder(const std::string& parent) {
  if (parent.empty()) return "";
  // SYSTEM and administrators: full control; everyone: read and run. Not
  // inherited from the parent, whose own list may let every user write.
  PSECURITY_DESCRIPTOR sd = nullptr;
  // The descriptor is built once and used for every attempt. It is freed by the LocalFree after
  // the loop.
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;WD)",
                                                            SDDL_REVISION_1, &sd, nullptr)) {
    traced("ConvertStringSecurityDescriptorToSecurityDescriptorA", parent);
    return "";
  }
  SECURITY_ATTRIBUTES sa = {sizeof sa, sd, FALSE};
  std::string made;
  LARGE_INTEGER counter;
  // Only a taken name leads to another attempt, up to 100 of them. Any other failure is traced and
  // stops the loop, and the function then returns empty.
  for (int attempt = 0; attempt < 100 && made.empty(); ++attempt) {
    QueryPerformanceCounter(&counter);
    // The name mixes the process id, the performance counter, the attempt number and the tick
    // count, so each retry draws a different name.
    const std::string name = "ou" + hex_text(GetCurrentProcessId() ^ counter.LowPart, 8) +
                             hex_text(static_cast<unsigned>(attempt * 7919 + (GetTickCount() & 0xFFFF)) & 0xFFFF, 4);
    // parent is joined without a separator, so it must already end with a backslash.
    const std::string path = parent + name;
    // CreateDirectoryW fails on anything already there, a link included.
    if (CreateDirectoryW(wide_name(path).c_str(), &sa)) made = path + "\\";
    else if (GetLastError() != ERROR_ALREADY_EXISTS) {
      traced("CreateDirectoryW", path);
      break;
    }
  }
  LocalFree(sd);
  return made;
}

}  // namespace platform
