#pragma once
// Writing only inside a folder where other users may lay links: the database
// folder keeps the list it inherits, so a user may put a link or junction in
// place of one of its subfolders (before the run, or between two files of
// it) and have an elevated run write where the link points. The folder is
// opened once and held; each level below it is opened as itself relative to
// its held parent, checked once and held in turn; files are made, renamed
// and deleted relative to their held folder (as openat does). Nothing is
// looked up by path below the held folder, so what does not lie where its
// name says is refused, never written through.
// Paths are GBK texts (wide_text.h); every function may run on any thread,
// one HeldFolders on one thread at a time.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Why a level below a held folder was refused.
enum class LevelCheck {
  kInside,     // every level is a real folder lying where its path says
  kLink,       // a level is a link, junction or other reparse point
  kElsewhere,  // a level opened really lies somewhere else (under Wine, a
               // Unix link opened as what it points to)
  kNotFolder,  // a level is a file
  kMissing,    // a level does not exist and was not to be made
  kFailed,     // a level could not be opened or made (the OS error says why)
};

// The folders of one extraction, held open from their check to the end of
// the object (then all closed). Each is opened without delete sharing, so on
// Windows, while held, it can be neither renamed, nor deleted, nor replaced
// by a link; under Wine, which lets a folder above the held root be renamed,
// what is made relative to a held folder still goes into that folder.
class HeldFolders {
 public:
  HeldFolders() = default;
  ~HeldFolders();
  HeldFolders(const HeldFolders&) = delete;
  HeldFolders& operator=(const HeldFolders&) = delete;

  // Opens the existing folder destination (links on the way followed: the
  // caller named it) and holds it as the root; its real place is read
  // through that handle (GetFinalPathNameByHandleW, long names, "\\?\"
  // dropped, no trailing backslash except for a drive root "D:\"). False,
  // traced with destination, the OS error left as the thread's last error,
  // when it cannot be opened or its real place has no GBK form.
  bool hold_root(const std::string& destination);

  // The root's real place (hold_root); empty before.
  const std::string& real_root() const { return real_root_; }

  // The held handle (a HANDLE) of the folder named relative below the root
  // ('\'-separated GBK, no leading separator; a trailing one ignored; empty
  // names the root). Each level not held yet is opened relative to its held
  // parent as itself (NtCreateFile, FILE_OPEN_REPARSE_POINT, a folder; with
  // make_missing FILE_OPEN_IF, so a missing one is made, inheriting its
  // parent's list). A level the call made is inside as made; a level found
  // is refused when it is a reparse point, not a folder, or its real place
  // read through its handle is not real_root() plus the levels so far
  // (compared ignoring case): a refused level is closed, never held. On
  // success kInside and *handle; otherwise *handle is null, *os_error (when
  // given) the failed call's error for kFailed, ERROR_PATH_NOT_FOUND for
  // kMissing, ERROR_ACCESS_DENIED for a refusal, also left as the thread's
  // last error, and the level traced with its real place (kMissing not).
  LevelCheck folder(const std::string& relative, bool make_missing, void** handle, uint32_t* os_error = nullptr);

  // The real place of relative below the root (place_below), for traces.
  std::string place(const std::string& relative) const;

 private:
  void* root_ = nullptr;
  std::string real_root_;
  // Relative folder -> its handle, sorted by the folder (a sorted vector:
  // no tree code in the program for one lookup table).
  std::vector<std::pair<std::string, void*>> held_;
};

// Creates name (one level, no separator) as a new, empty file in the held
// folder parent, open for writing (GENERIC_WRITE, no sharing, normal
// attributes, the folder's inherited list). FILE_CREATE: whatever stands at
// that name, a link or a dangling link included, is left as it is and gives
// ERROR_FILE_EXISTS. The file's HANDLE, or INVALID_HANDLE_VALUE with the OS
// error as the thread's last error (not traced).
void* create_file_in(void* parent, const std::string& name);

// Renames the file from to the name to, both in the held folder parent,
// replacing a file standing at to; the name from is opened as itself (a link
// there is renamed, not followed). False with the OS error as the thread's
// last error (not traced): a read-only target gives ERROR_ACCESS_DENIED.
bool rename_in(void* parent, const std::string& from, const std::string& to);

// Gives the file name in the held folder parent normal attributes (opened as
// itself). False with the OS error as the thread's last error (not traced).
bool clear_attributes_in(void* parent, const std::string& name);

// Deletes the file name in the held folder parent (opened as itself: a link
// there is deleted, not what it points to). False with the OS error as the
// thread's last error (not traced).
bool delete_in(void* parent, const std::string& name);

// real_root + '\' + relative (no separator doubled): the real place an entry
// named relative below real_root must have. Text only.
std::string place_below(const std::string& real_root, const std::string& relative);

// The real place of an open file or folder handle (a HANDLE), as
// GetFinalPathNameByHandleW names it in DOS form: "\\?\" dropped,
// "\\?\UNC\server\..." as "\\server\..."; empty when it cannot be told
// (not traced). Any thread.
std::wstring real_place_of_handle(void* handle);

}  // namespace platform
