#pragma once
// File-system services: thin layers over the Win32 wide file calls. Paths are
// GBK texts, handed to the system as UTF-16 (wide_text.h); failures come back as results, never as exceptions. A call that
// fails is traced with its path (os_error.h), except where the failure is an
// answer (a name taken, nothing there to delete); the thread's last error is
// left as the failed call set it.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// True when FindFirstFileW finds an entry for path. An empty path, a path
// ending in a backslash and a drive root find nothing (false), so an existing
// folder named with a trailing backslash gives false.
bool file_exists(const std::string& path);

// CreateDirectoryW without a descriptor (the folder inherits its parent's
// entries; create_folder_with_access in private_folder.h), one level only;
// false when it already exists, its parent is missing or the path is empty.
bool create_directory(const std::string& path);

// Creates the folder and every missing folder above it, level by level
// (drive roots "X:\" and UNC "\\server\share\" prefixes are taken as given).
// True when the folder exists afterwards; false for an empty path or when a
// level cannot be made (a file stands in the way, the drive does not exist).
// For archive paths ('/' or '\'); install::MakeFolderPath keeps the folder
// pages' own rule for typed folders ('\' only).
bool create_folder_path(const std::string& path);

// True when path names an existing folder (GetFileAttributesW).
bool folder_exists(const std::string& path);

// DeleteFileW; true when the file was deleted.
bool delete_file(const std::string& path);

// True when path may be given to delete_directory: not empty, not a root
// ("\", "X:", "X:\", "\\server\share"), no "." or ".." component (nor one of
// only dots and blanks, which Windows reads the same way), no device or
// verbatim prefix ("\\?\", "\\.\", "\??\"). Text only; the file system is not
// asked. Trailing separators are ignored.
bool is_deletable_folder_path(const std::string& path);

// Removes a folder and everything below it, depth-first. Leading blanks are
// skipped; a path is_deletable_folder_path refuses gives false and deletes
// nothing. The folder itself must be a real folder: a link or junction in its
// place gives false and nothing is deleted, nor anything it points to (links
// further down are removed as links). The folder is held open against being
// renamed or replaced while its tree is removed. Entries whose names begin
// with "." are skipped and single failures are ignored; true when the folder
// itself was removed.
bool delete_directory(const std::string& path);

// Creates or truncates the file and writes the blocks in order. False for an
// empty path or when the file cannot be opened or fully written.
bool write_file(const std::string& path, const std::vector<std::string>& blocks);
// The same for one block of size bytes owned by the caller (a payload inside
// the program image), written without a copy.
bool write_file(const std::string& path, const void* data, size_t size);

// Free space available to the caller on the drive named by the first character
// of text (a Latin letter, either case; anything else, an empty text too, means
// the current drive), in KB (bytes / 1,024) truncated to 32 bits as the wizard
// has always shown it; -1 on failure.
int32_t disk_free_space(const std::string& text);

// The same query without the 32-bit truncation: the true number of KB free to
// the caller (drives with more than 2,147,483,647 KB free); -1 on failure.
int64_t disk_free_kilobytes64(const std::string& text);

// The conversions behind the two queries, kept apart so they can be checked
// at fixed values (above 4 GB, above 2,147,483,647 KB) whatever the host's
// disk holds. Bytes / 1,024, truncated; computed in 64 bits throughout.
int64_t kilobytes_of_bytes(uint64_t bytes);
// free clusters x sectors per cluster x bytes per sector, in KB (the fallback
// query's three 32-bit figures multiply beyond 32 bits on any large disk).
int64_t kilobytes_of_clusters(uint32_t free_clusters, uint32_t sectors_per_cluster, uint32_t bytes_per_sector);
// The low 32 bits of a KB count as a signed number (2^31 KB and more wrap);
// -1 for a negative count (a failed query).
int32_t kilobytes_as_32_bits(int64_t kilobytes);

}  // namespace platform
