#pragma once
// One file or folder opened for inspection and removal without following a
// link: the handle names the entry itself, so what is checked (where it really
// lies, its times) is what gets removed, even if the path is changed meanwhile.
// FileEntry gives its OS errors back to the caller; the free functions below
// trace a failed call with its path (os_error.h), nothing there excepted.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What the file system says of an opened entry. Times are UTC FILETIME values
// (100 ns units since 1601).
struct EntryFacts {
  bool folder = false;
  bool link = false;  // a reparse point: junction, symbolic link, mount point
  uint64_t last_write = 0;
  uint64_t creation = 0;
  uint64_t size = 0;
};

class FileEntry {
 public:
  FileEntry() = default;
  ~FileEntry();
  FileEntry(const FileEntry&) = delete;
  FileEntry& operator=(const FileEntry&) = delete;

  // Opens path for reading its attributes and for deletion, sharing with
  // every other handle (CreateFileW, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS
  // for folders, FILE_FLAG_OPEN_REPARSE_POINT so a link is opened as itself).
  // False when it does not exist or cannot be opened; *error gets the system
  // error code. A sharing or lock violation (a scanner holding the file) is
  // retried by the common rule (transient_retry.h), each retry traced.
  bool open(const std::string& path, unsigned long* error = nullptr);
  bool is_open() const { return handle_ != nullptr; }

  // Attributes, times and size; false when they cannot be read.
  bool facts(EntryFacts* out) const;

  // The names of the entries in the opened folder, "." and ".." left out,
  // read through this handle (a second handle to the same folder,
  // ReOpenFile, listing it with GetFileInformationByHandleEx), so they are
  // the names in the folder that was checked, whatever its path names now.
  // Only names: each must be opened as itself before anything is decided.
  // False, with *error the system error code, when it is no folder or
  // cannot be listed.
  bool entry_names(std::vector<std::string>* names, unsigned long* error = nullptr) const;

  // Where the entry really lies (GetFinalPathNameByHandleW, DOS form without
  // the "\\?\" prefix); empty on failure.
  std::string final_path() const;

  // Removes the entry through the handle (a read-only file is made writable
  // first); a folder only when it is empty. The entry goes when the handle is
  // closed, which this does. False with *error the system error code when it
  // cannot be removed; the handle is closed either way.
  bool remove(unsigned long* error = nullptr);

  void close();

 private:
  void* handle_ = nullptr;  // HANDLE; nullptr when closed
};

// Where an existing path really lies, links followed (the folder itself is
// opened with FILE_FLAG_BACKUP_SEMANTICS); empty when it cannot be opened.
std::string final_path_of(const std::string& path);

// The whole content of a file into *bytes; false when it cannot be opened or
// read.
bool read_whole_file(const std::string& path, std::string* bytes);

// Copies a file; false when to already exists or the copy fails.
bool copy_new_file(const std::string& from, const std::string& to);

// Asks Windows to delete path at the next start (MoveFileExW with
// MOVEFILE_DELAY_UNTIL_REBOOT; needs administrator rights). Folders are
// removed then only when empty, so schedule a folder after its files.
bool delete_at_reboot(const std::string& path);

// Moves the file at from (a link itself, never what it points to) to the new
// name to on the same volume (MoveFileExW without replacing or copying).
// Windows lets a running program's file be moved this way though not
// deleted. False when to exists, the volumes differ or the file is held open
// without delete sharing.
bool move_file_on_volume(const std::string& from, const std::string& to);

// Full path of the running program's file; empty on failure.
std::string own_program_path();

// Creates a new folder with a random name under parent (which ends with a
// backslash), with an access list that lets only SYSTEM and administrators
// write and everyone read and run: a folder this process made itself, not one
// that somebody laid out in advance. Returns its path ending with a
// backslash; empty on failure.
std::string create_private_folder(const std::string& parent);

}  // namespace platform
