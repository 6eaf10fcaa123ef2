#include "platform/files.h"

#include <windows.h>

#include "platform/code_page.h"
#include "platform/text.h"

namespace platform {

bool file_exists(const std::string& path) {
  if (path.empty()) return false;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(path.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

bool create_directory(const std::string& path) {
  if (path.empty()) return false;
  return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

bool folder_exists(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool create_folder_path(const std::string& path) {
  if (path.empty()) return false;
  // Positions of the separators that are characters of their own.
  const LeadBytes& rule = system_lead_bytes();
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
    if (!CreateDirectoryA(level.c_str(), nullptr) && !folder_exists(level)) return false;
  }
  return folder_exists(path);
}

bool delete_file(const std::string& path) {
  if (path.empty()) return false;
  return DeleteFileA(path.c_str()) != FALSE;
}

// A drive root such as "C:", "C:\" or "\" (after the leading blanks went).
static bool is_drive_root(const std::string& p) {
  if (p == "\\" || p == "/") return true;
  if (p.size() >= 2 && p[1] == ':' && p.size() <= 3) return p.size() == 2 || p[2] == '\\' || p[2] == '/';
  return false;
}

static void remove_tree_below(const std::string& folder) {
  // folder ends with a backslash
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "*.*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (data.cFileName[0] == '.') continue;
    std::string child = folder + data.cFileName;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A junction or folder link is removed as a link: what it points to
      // lies outside the tree being deleted.
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) remove_tree_below(child + "\\");
      RemoveDirectoryA(child.c_str());
    } else {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(child.c_str());
    }
  } while (FindNextFileA(h, &data));
  FindClose(h);
}

bool delete_directory(const std::string& path) {
  size_t start = path.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  std::string p = path.substr(start);
  if (is_drive_root(p)) return false;
  // Joining with "\" must not double a separator the caller already gave (a
  // 0x5C that is the second byte of a double-byte character is no separator).
  std::string folder = p;
  while (!folder.empty() && (folder.back() == '/' || last_backslash_position(folder, system_lead_bytes()) == folder.size() - 1))
    folder.pop_back();
  if (folder.empty() || is_drive_root(folder)) return false;
  remove_tree_below(folder + "\\");
  return RemoveDirectoryA(folder.c_str()) != FALSE;
}

namespace {

struct ByteBlock {
  const void* data;
  size_t size;
};

bool write_blocks(const std::string& path, const std::vector<ByteBlock>& blocks) {
  if (path.empty()) return false;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  for (const ByteBlock& block : blocks) {
    const char* bytes = static_cast<const char*>(block.data);
    size_t done = 0;
    while (ok && done < block.size) {
      DWORD want = static_cast<DWORD>(block.size - done > (1u << 30) ? (1u << 30) : block.size - done);
      DWORD wrote = 0;
      if (!WriteFile(h, bytes + done, want, &wrote, nullptr) || wrote == 0) ok = false;
      done += wrote;
    }
    if (!ok) break;
  }
  if (!CloseHandle(h)) ok = false;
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

int64_t disk_free_kilobytes64(const std::string& text) {
  std::string root = drive_root(text);
  const char* r = root.empty() ? nullptr : root.c_str();
  ULARGE_INTEGER available, total, free_total;
  if (GetDiskFreeSpaceExA(r, &available, &total, &free_total))
    return static_cast<int64_t>(available.QuadPart / 1024);
  DWORD sectors, bytes_per_sector, free_clusters, clusters;
  if (GetDiskFreeSpaceA(r, &sectors, &bytes_per_sector, &free_clusters, &clusters))
    return static_cast<int64_t>(static_cast<uint64_t>(free_clusters) * sectors * bytes_per_sector / 1024);
  return -1;
}

int32_t disk_free_space(const std::string& text) {
  int64_t kb = disk_free_kilobytes64(text);
  if (kb < 0) return -1;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(kb)));
}

}  // namespace platform
