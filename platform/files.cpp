#include "platform/files.h"

#include <windows.h>

#include "platform/lead_bytes.h"
#include "platform/os_error.h"
#include "platform/private_folder.h"
#include "platform/text.h"
#include "platform/transient_retry.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

// Traces the call that just failed with the path it was about; false. The
// thread's last error stays the call's.
bool traced(const char* call, const std::string& path) {
  trace_os_failure(call, path, GetLastError());
  return false;
}

// A path that is not there: for a delete nothing was left to do, and for a
// lookup that is an answer, so neither is traced.
bool is_missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

bool file_exists(const std::string& path) {
  if (path.empty()) return false;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(wide_name(path).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

bool create_directory(const std::string& path) {
  if (path.empty()) return false;
  // No descriptor: the folder inherits its parent's entries. A name that is
  // taken is an answer callers act on (drawing another one), not traced.
  return create_folder_with_access(path, std::string());
}

bool folder_exists(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesW(wide_name(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool create_folder_path(const std::string& path) {
  if (path.empty()) return false;
  // Positions of the separators that are characters of their own.
  const LeadBytes& rule = gbk_lead_bytes();
  std::vector<size_t> separators;
  for (size_t i = 0; i < path.size();) {
    const size_t length = rule.char_length(path, i);
    if (length == 1 && (path[i] == '\\' || path[i] == '/')) separators.push_back(i);
    i += length;
  }
  // Levels that cannot be created: "X:\", "\\server\share\", "\".
  size_t first = 0;
  if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/'))
    first = 4;  // the separators after "\\", server and share
  else if (!separators.empty() && separators[0] == 0)
    first = 1;
  else if (path.size() >= 2 && path[1] == ':' && !separators.empty() && separators[0] == 2)
    first = 1;
  std::vector<size_t> ends;
  for (size_t k = first; k < separators.size(); ++k) ends.push_back(separators[k]);
  if (separators.empty() || separators.back() != path.size() - 1) ends.push_back(path.size());
  for (size_t end : ends) {
    if (end == 0) continue;
    std::string level = path.substr(0, end);
    if (folder_exists(level)) continue;
    if (CreateDirectoryW(wide_name(level).c_str(), nullptr)) continue;
    const DWORD error = GetLastError();
    if (folder_exists(level)) continue;  // made by someone else meanwhile
    // The level's own error, not the folder check's.
    trace_os_failure("CreateDirectoryW", level, error);
    SetLastError(error);
    return false;
  }
  return folder_exists(path);
}

bool delete_file(const std::string& path) {
  if (path.empty()) return false;
  const std::wstring wide = wide_name(path);
  // A scanner or indexer holding the file for a moment is waited out.
  if (retry_transient("DeleteFileW", path, false, [&] { return DeleteFileW(wide.c_str()) != FALSE; })) return true;
  if (!is_missing(GetLastError())) traced("DeleteFileW", path);
  return false;
}

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The path's components between separators, split by the ANSI code page the
// file calls use (a 0x5C trail byte of a double-byte character is no
// separator). Empty components (doubled separators) are kept.
std::vector<std::string> path_components(const std::string& path) {
  const LeadBytes& rule = gbk_lead_bytes();
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < path.size(); ++i) {
    if (rule.is_lead(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
      parts.back() += path.substr(i, 2);
      ++i;
    } else if (is_separator(path[i])) {
      parts.emplace_back();
    } else {
      parts.back() += path[i];
    }
  }
  return parts;
}

// A component Windows would read as "this folder" or "the parent": only dots
// and blanks (trailing dots and blanks are dropped from names, so "..." and
// ". ." are the same as "." or "..").
bool is_dot_component(const std::string& part) {
  return !part.empty() && part.find_first_not_of(". ") == std::string::npos && part.find('.') != std::string::npos;
}

}  // namespace

bool is_deletable_folder_path(const std::string& path) {
  std::string p = path;
  while (!p.empty() && (p.back() == '/' || last_backslash_position(p, gbk_lead_bytes()) == p.size() - 1))
    p.pop_back();
  if (p.empty()) return false;
  // "\\?\", "\\.\" and "\??\" reach devices and whole volumes, and skip the
  // normalisation the other checks assume.
  if (p.size() >= 4 && is_separator(p[0]) && (p[1] == '?' || is_separator(p[1])) &&
      (p[2] == '?' || p[2] == '.') && is_separator(p[3]))
    return false;
  const std::vector<std::string> parts = path_components(p);
  for (const std::string& part : parts)
    if (is_dot_component(part)) return false;
  const bool has_drive = p.size() >= 2 && p[1] == ':';
  if (has_drive && is_dot_component(parts[0].substr(2))) return false;  // "C:.."
  // Roots: "\", "X:", "X:\" (and "X:" with anything but a name after it),
  // "\\server" and "\\server\share".
  if (p.size() >= 2 && is_separator(p[0]) && is_separator(p[1])) {
    size_t named = 0;
    for (size_t k = 2; k < parts.size(); ++k)
      if (!parts[k].empty()) ++named;
    return named >= 3;  // server, share and at least one folder
  }
  size_t named = 0;
  for (const std::string& part : parts)
    if (!part.empty()) ++named;
  if (named == 0) return false;
  if (has_drive && named == 1) return parts[0].size() > 2;  // "X:" or "X:\" alone is a root; "X:name" is not
  return true;
}

namespace {

void remove_tree_below(const std::wstring& wide_folder) {
  // wide_folder ends with a backslash
  // Walked in UTF-16 throughout: a name found here may have no GBK form, and
  // is removed all the same.
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((wide_folder + L"*.*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) {
    traced("FindFirstFileW", gbk_text(wide_folder));
    return;
  }
  do {
    if (data.cFileName[0] == L'.') continue;
    const std::wstring child = wide_folder + data.cFileName;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A junction or folder link is removed as a link: what it points to
      // lies outside the tree being deleted.
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) remove_tree_below(child + L"\\");
      if (!RemoveDirectoryW(child.c_str())) traced("RemoveDirectoryW", gbk_text(child));
    } else {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileW(child.c_str())) traced("DeleteFileW", gbk_text(child));
    }
  } while (FindNextFileW(h, &data));
  FindClose(h);
}

// The folder itself opened without following a link and without sharing
// delete access: while the handle is open nobody can rename, delete or
// replace it (nor a folder above it), so the tree removed below is the one
// checked here. Invalid when it is no folder or is a link or junction.
HANDLE pin_real_folder(const std::string& folder) {
  const std::wstring wide_folder = wide_name(folder);
  const DWORD attributes = GetFileAttributesW(wide_folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (!is_missing(GetLastError())) traced("GetFileAttributesW", folder);
    return INVALID_HANDLE_VALUE;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    trace_failure("删除文件夹", folder, "不是文件夹，或是链接、连接点");
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = CreateFileW(wide_folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    traced("CreateFileW", folder);
    return h;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) {
    traced("GetFileInformationByHandle", folder);
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    trace_failure("删除文件夹", folder, "不是文件夹，或是链接、连接点");
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

}  // namespace

bool delete_directory(const std::string& path) {
  size_t start = path.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  std::string p = path.substr(start);
  if (!is_deletable_folder_path(p)) {
    trace_failure("删除文件夹", p, "根、含 . 或 .. 的路径或设备路径，不删除");
    return false;
  }
  // Joining with "\" must not double a separator the caller already gave (a
  // 0x5C that is the second byte of a double-byte character is no separator).
  std::string folder = p;
  while (!folder.empty() && (folder.back() == '/' || last_backslash_position(folder, gbk_lead_bytes()) == folder.size() - 1))
    folder.pop_back();
  HANDLE pin = pin_real_folder(folder);
  if (pin == INVALID_HANDLE_VALUE) return false;
  remove_tree_below(wide_name(folder + "\\"));
  CloseHandle(pin);
  // Should a link take the folder's place in this instant, removing it
  // removes the link, never what it points to.
  if (RemoveDirectoryW(wide_name(folder).c_str())) return true;
  return traced("RemoveDirectoryW", folder);
}

namespace {

struct ByteBlock {
  const void* data;
  size_t size;
};

bool write_blocks(const std::string& path, const std::vector<ByteBlock>& blocks) {
  if (path.empty()) return false;
  HANDLE h = CreateFileW(wide_name(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return traced("CreateFileW", path);
  bool ok = true;
  for (const ByteBlock& block : blocks) {
    const char* bytes = static_cast<const char*>(block.data);
    size_t done = 0;
    while (ok && done < block.size) {
      DWORD want = static_cast<DWORD>(block.size - done > (1u << 30) ? (1u << 30) : block.size - done);
      DWORD wrote = 0;
      if (!WriteFile(h, bytes + done, want, &wrote, nullptr) || wrote == 0) ok = traced("WriteFile", path);
      done += wrote;
    }
    if (!ok) break;
  }
  if (!CloseHandle(h)) ok = traced("CloseHandle", path);
  return ok;
}

}  // namespace

bool write_file(const std::string& path, const std::vector<std::string>& blocks) {
  std::vector<ByteBlock> spans;
  spans.reserve(blocks.size());
  for (const std::string& block : blocks) spans.push_back({block.data(), block.size()});
  return write_blocks(path, spans);
}

bool write_file(const std::string& path, const void* data, size_t size) {
  return write_blocks(path, {{data, size}});
}

// The root "X:\" named by text's first character, or empty for the current drive.
static std::string drive_root(const std::string& text) {
  if (!text.empty()) {
    char c = text[0];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return std::string(1, c) + ":\\";
  }
  return std::string();
}

int64_t kilobytes_of_bytes(uint64_t bytes) { return static_cast<int64_t>(bytes / 1024); }

int64_t kilobytes_of_clusters(uint32_t free_clusters, uint32_t sectors_per_cluster, uint32_t bytes_per_sector) {
  return kilobytes_of_bytes(static_cast<uint64_t>(free_clusters) * sectors_per_cluster * bytes_per_sector);
}

int32_t kilobytes_as_32_bits(int64_t kilobytes) {
  if (kilobytes < 0) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(kilobytes)));
}

int64_t disk_free_kilobytes64(const std::string& text) {
  const std::wstring root = wide_name(drive_root(text));
  const wchar_t* r = root.empty() ? nullptr : root.c_str();
  ULARGE_INTEGER available, total, free_total;
  if (GetDiskFreeSpaceExW(r, &available, &total, &free_total)) return kilobytes_of_bytes(available.QuadPart);
  DWORD sectors, bytes_per_sector, free_clusters, clusters;
  if (GetDiskFreeSpaceW(r, &sectors, &bytes_per_sector, &free_clusters, &clusters))
    return kilobytes_of_clusters(free_clusters, sectors, bytes_per_sector);
  return -1;
}

int32_t disk_free_space(const std::string& text) { return kilobytes_as_32_bits(disk_free_kilobytes64(text)); }

}  // namespace platform
