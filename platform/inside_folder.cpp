#include "platform/inside_folder.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

#include "platform/lead_bytes.h"
#include "platform/os_error.h"
#include "platform/text.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

bool same_text_ignoring_case(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                      b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// What a held folder's handle may do: list and pass through (a relative open
// needs no more; what may be made in it is the folder's list's to say). The
// listing right matters: Windows records a handle's sharing only when it was
// opened for reading, writing or deleting, and a handle whose sharing is not
// recorded keeps nobody from deleting or renaming its folder.
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// Others may read and write in a held folder, never delete or rename it.
constexpr ULONG kFolderSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ULONG kSynchronous = FILE_SYNCHRONOUS_IO_NONALERT;

// Opens name (one level) relative to the folder parent with NtCreateFile, as
// itself (FILE_OPEN_REPARSE_POINT). The handle, or nullptr with the OS error
// as the thread's last error (a name that stands, for FILE_CREATE:
// ERROR_FILE_EXISTS, as CreateFileW's CREATE_NEW says it); *made (when given)
// true when the call made it.
HANDLE open_relative(HANDLE parent, const std::string& name, ACCESS_MASK access, ULONG sharing, ULONG disposition,
                     ULONG options, bool* made = nullptr) {
  std::wstring wide = wide_name(name);
  if (wide.empty() || wide.size() > 32767 / sizeof(wchar_t)) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  UNICODE_STRING text;
  text.Buffer = &wide[0];
  text.Length = text.MaximumLength = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, parent, nullptr);
  IO_STATUS_BLOCK io = {};
  HANDLE h = nullptr;
  const NTSTATUS status = NtCreateFile(&h, access, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, sharing,
                                       disposition, options | FILE_OPEN_REPARSE_POINT | kSynchronous, nullptr, 0);
  if (!NT_SUCCESS(status)) {
    SetLastError(status == static_cast<NTSTATUS>(0xC0000035L) && disposition == FILE_CREATE  // name collision
                     ? ERROR_FILE_EXISTS
                     : RtlNtStatusToDosError(status));
    return nullptr;
  }
  if (made) *made = io.Information == FILE_CREATED;
  return h;
}

// A level found (not made by this run), opened: a real folder lying at
// expected, or why not.
LevelCheck check_found_level(HANDLE h, const std::wstring& expected) {
  FILE_ATTRIBUTE_TAG_INFO tag = {};
  if (!GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) return LevelCheck::kFailed;
  if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return LevelCheck::kLink;
  if (!(tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return LevelCheck::kNotFolder;
  if (!same_text_ignoring_case(real_place_of_handle(h), expected)) return LevelCheck::kElsewhere;
  return LevelCheck::kInside;
}

bool is_missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

const char* refusal_text(LevelCheck check) {
  switch (check) {
    case LevelCheck::kLink:
      return "是链接或连接点，不写入其中";
    case LevelCheck::kElsewhere:
      return "实际位置不在目标文件夹中（经过链接），不写入其中";
    case LevelCheck::kNotFolder:
      return "不是文件夹";
    default:
      return "";
  }
}

// relative without a trailing separator (GBK: a trail byte 0x5C is no
// separator).
std::string without_trailing_separator(const std::string& relative, const LeadBytes& rule) {
  const size_t last = last_backslash_position(relative, rule);
  return last != std::string::npos && last + 1 == relative.size() ? relative.substr(0, last) : relative;
}

}  // namespace

HeldFolders::~HeldFolders() {
  for (auto& level : held_) CloseHandle(static_cast<HANDLE>(level.second));
  if (root_) CloseHandle(static_cast<HANDLE>(root_));
}

bool HeldFolders::hold_root(const std::string& destination) {
  HANDLE h = CreateFileW(wide_name(destination).c_str(), kFolderAccess, kFolderSharing, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    trace_os_failure("CreateFileW", destination, error);
    SetLastError(error);
    return false;
  }
  const std::wstring place = real_place_of_handle(h);
  const DWORD error = GetLastError();
  // "D:\" keeps its backslash; any other place has none at its end.
  std::string out;
  if (place.empty() || !wide_to_gbk(place, &out)) {
    CloseHandle(h);
    const DWORD code = place.empty() ? error : ERROR_NO_UNICODE_TRANSLATION;
    trace_os_failure("GetFinalPathNameByHandleW", destination, code);
    SetLastError(code);
    return false;
  }
  root_ = h;
  real_root_ = out;
  return true;
}

std::string HeldFolders::place(const std::string& relative) const { return place_below(real_root_, relative); }

LevelCheck HeldFolders::folder(const std::string& relative, bool make_missing, void** handle, uint32_t* os_error) {
  *handle = nullptr;
  const LeadBytes& rule = gbk_lead_bytes();
  const std::string name = without_trailing_separator(relative, rule);
  if (name.empty()) {
    *handle = root_;
    return LevelCheck::kInside;
  }
  const auto at = std::lower_bound(held_.begin(), held_.end(), name,
                                   [](const std::pair<std::string, void*>& a, const std::string& b) { return a.first < b; });
  if (at != held_.end() && at->first == name) {
    *handle = at->second;
    return LevelCheck::kInside;
  }
  // The parent first (held already in the common case: the archive's folder
  // entries come parent first).
  const size_t last = last_backslash_position(name, rule);
  void* parent = nullptr;
  const LevelCheck above =
      folder(last == std::string::npos ? std::string() : name.substr(0, last), make_missing, &parent, os_error);
  if (above != LevelCheck::kInside) return above;

  const std::string leaf = last == std::string::npos ? name : name.substr(last + 1);
  const std::string level = place(name);
  bool made = false;
  HANDLE h = open_relative(static_cast<HANDLE>(parent), leaf, kFolderAccess, kFolderSharing,
                           make_missing ? FILE_OPEN_IF : FILE_OPEN, FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT,
                           &made);
  DWORD error = h ? ERROR_SUCCESS : GetLastError();
  LevelCheck check = LevelCheck::kInside;
  if (!h) {
    check = error == ERROR_DIRECTORY ? LevelCheck::kNotFolder
            : is_missing(error) && !make_missing ? LevelCheck::kMissing
                                                 : LevelCheck::kFailed;
  } else if (!made) {
    // Made now, it is a new folder in a held one; found, it may be anything.
    check = check_found_level(h, wide_name(level));
    if (check == LevelCheck::kFailed) error = GetLastError();
    if (check != LevelCheck::kInside) CloseHandle(h);
  }
  if (check == LevelCheck::kInside) {
    // Searched again: holding the parent may have moved the entries.
    held_.emplace(std::upper_bound(held_.begin(), held_.end(), name,
                                   [](const std::string& a, const std::pair<std::string, void*>& b) { return a < b.first; }),
                  name, h);
    *handle = h;
    return check;
  }
  if (check == LevelCheck::kFailed) {
    trace_os_failure("NtCreateFile", level, error);
  } else if (check == LevelCheck::kMissing) {
    error = ERROR_PATH_NOT_FOUND;
  } else {
    trace_failure("解压", level, refusal_text(check));
    error = ERROR_ACCESS_DENIED;
  }
  if (os_error) *os_error = error;
  SetLastError(error);
  return check;
}

void* create_file_in(void* parent, const std::string& name) {
  HANDLE h = open_relative(static_cast<HANDLE>(parent), name, GENERIC_WRITE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, 0,
                           FILE_CREATE, FILE_NON_DIRECTORY_FILE);
  return h ? h : INVALID_HANDLE_VALUE;
}

bool rename_in(void* parent, const std::string& from, const std::string& to) {
  HANDLE h = open_relative(static_cast<HANDLE>(parent), from, DELETE | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
  if (!h) return false;
  const std::wstring target = wide_name(to);
  // FILE_RENAME_INFORMATION with the name in place of its one-character
  // FileName.
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFORMATION) + target.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = static_cast<HANDLE>(parent);
  info->FileNameLength = static_cast<ULONG>(target.size() * sizeof(wchar_t));
  target.copy(info->FileName, target.size());
  IO_STATUS_BLOCK io = {};
  const NTSTATUS status =
      NtSetInformationFile(h, &io, info, static_cast<ULONG>(buffer.size()), FileRenameInformation);
  const DWORD error = NT_SUCCESS(status) ? ERROR_SUCCESS : RtlNtStatusToDosError(status);
  CloseHandle(h);
  SetLastError(error);
  return error == ERROR_SUCCESS;
}

bool clear_attributes_in(void* parent, const std::string& name) {
  HANDLE h = open_relative(static_cast<HANDLE>(parent), name, FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
  if (!h) return false;
  FILE_BASIC_INFO basic = {};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  const bool ok = SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) != FALSE;
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  CloseHandle(h);
  SetLastError(error);
  return ok;
}

bool delete_in(void* parent, const std::string& name) {
  HANDLE h = open_relative(static_cast<HANDLE>(parent), name, DELETE | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
  if (!h) return false;
  FILE_DISPOSITION_INFO disposition = {TRUE};
  const bool ok = SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  CloseHandle(h);
  SetLastError(error);
  return ok;
}

std::string place_below(const std::string& real_root, const std::string& relative) {
  const LeadBytes& rule = gbk_lead_bytes();
  // Whether text's last character (not a trail byte 0x5C of a double-byte
  // one, as in "淺") is a backslash.
  auto ends_with_separator = [&rule](const std::string& text) {
    size_t last_char = std::string::npos;
    for (size_t i = 0; i < text.size(); i += rule.char_length(text, i)) last_char = i;
    return last_char != std::string::npos && text.size() - last_char == 1 && text.back() == '\\';
  };
  // The root ends with a backslash only as "D:\".
  std::string out = real_root;
  if (!ends_with_separator(out)) out.push_back('\\');
  out += relative;
  // A trailing separator of relative is dropped (a folder's real place has none).
  if (out.size() > 3 && ends_with_separator(out)) out.pop_back();
  return out;
}

std::wstring real_place_of_handle(void* handle) {
  HANDLE h = static_cast<HANDLE>(handle);
  std::vector<wchar_t> buffer(MAX_PATH * 2);
  DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n >= buffer.size()) {
    buffer.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  if (n == 0 || n >= buffer.size()) return std::wstring();
  std::wstring path(buffer.data(), n);
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\" + path.substr(7);
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
  return path;
}

}  // namespace platform
