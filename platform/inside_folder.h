#pragma once
// Writing only inside a folder where other users may lay links: the database
// folder keeps the list it inherits, so a user may put a link or junction in
// place of one of its subfolders (before the run, or between two files of
// it) and have an elevated run write where the link points. Each level below
// the folder's real place is opened as itself and checked before anything is
// made in it, and each file made is checked through its own handle: what
// does not lie where its path says is refused, never written through.
// Paths are GBK texts (wide_text.h); every function may run on any thread.
#include <cstdint>
#include <string>

namespace platform {

// Where an existing folder really lies: the folder opened (links on the way
// followed: the caller named it), its real place read through the handle
// (GetFinalPathNameByHandleW, long names, "\\?\" dropped), without a trailing
// backslash except for a drive root ("D:\"). Empty, traced, when it cannot
// be opened or its real place has no GBK form.
std::string real_folder_place(const std::string& folder);

// Why a walk below a real place stopped.
enum class LevelCheck {
  kInside,     // every level is a real folder lying where its path says
  kLink,       // a level is a link, junction or other reparse point
  kElsewhere,  // a level opened really lies somewhere else (a link above it,
               // or, under Wine, a Unix link opened as what it points to)
  kNotFolder,  // a level is a file
  kMissing,    // a level does not exist and was not to be made
  kFailed,     // a level could not be opened or made (the OS error says why)
};

// Goes down from real_root (a real place as real_folder_place gives it)
// through each level of relative ('\'-separated GBK, no leading separator; a
// trailing one is ignored; empty means real_root itself, which is not looked
// at): every level is opened as itself (CreateFileW with
// FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS) and must be a
// folder that is no reparse point and whose real place, read through that
// handle, is real_root plus the levels so far (compared ignoring case). A
// missing level is made when make_missing (CreateDirectoryW inheriting its
// parent's list; ERROR_ALREADY_EXISTS counts as found) and checked the same
// way once made. kInside when every level passed; otherwise the first level
// that did not in *level (when given), the OS error in *os_error (when
// given: the failed call's for kFailed, ERROR_PATH_NOT_FOUND for kMissing,
// ERROR_ACCESS_DENIED for a refusal), and the refusal traced with the level.
LevelCheck walk_levels_inside(const std::string& real_root, const std::string& relative, bool make_missing,
                              std::string* level = nullptr, uint32_t* os_error = nullptr);

// real_root + '\' + relative (no separator doubled): the real place an entry
// named relative below real_root must have. Text only.
std::string place_below(const std::string& real_root, const std::string& relative);

// True when the open file or folder handle (a HANDLE) really lies at
// expected, a real place as place_below gives it (GetFinalPathNameByHandleW,
// compared ignoring case); false, traced with expected, when it lies
// elsewhere or its place cannot be read.
bool handle_lies_at(void* handle, const std::string& expected);

// The real place of an open file or folder handle (a HANDLE), as
// GetFinalPathNameByHandleW names it in DOS form: "\\?\" dropped,
// "\\?\UNC\server\..." as "\\server\..."; empty when it cannot be told
// (not traced). Any thread.
std::wstring real_place_of_handle(void* handle);

}  // namespace platform
