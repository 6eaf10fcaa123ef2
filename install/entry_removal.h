#pragma once
// Removing files and folders where another user may swap a folder for a link
// or junction while the removal runs: each entry is opened as itself (a link
// is never followed), checked to lie really inside the folder it is removed
// from, and removed through the handle that was checked. Used by the setup
// for its work folder and by the uninstaller for what the setup installed.
#include <functional>
#include <string>

#include "platform/file_entry.h"

namespace install {

enum class EntryOpen {
  kOpen,     // opened as itself and inside: *entry holds it, *facts says what it is
  kGone,     // nothing there
  kFailed,   // could not be opened; *error says why
  kOutside,  // its real place (*real) is not inside real_root; closed again
};

// Opens path with platform::FileEntry (the entry itself, a link not followed)
// and checks that its real place (canonical, into *real) lies inside
// real_root, itself a canonical real place. Any thread.
EntryOpen open_entry_inside(const std::string& path, const std::string& real_root, platform::FileEntry* entry,
                            platform::EntryFacts* facts, unsigned long* error, std::string* real);

// Removes folder and everything in it. The folder itself must be a real
// folder that really lies where its path says (its parent's real place and
// its own name): a link or junction in its place gives false and nothing is
// removed. Below it the names are listed through the folder's own handle and
// each is opened as itself and checked to lie directly in its parent's real
// place under that name: a folder is emptied the same way, then removed
// through its handle; a file, a link or a junction is removed itself through
// its handle, never what it points to. An entry reached through a link (a
// folder swapped for a link meanwhile; under Wine, which opens a Unix link as
// what it points to, any link) is left where it is and traced. after_listing,
// when given, is called with each folder's path once its names are listed and
// before any is opened (tests make their swap there). True when the folder
// is gone afterwards.
bool remove_folder_tree(const std::string& folder,
                        const std::function<void(const std::string&)>& after_listing = nullptr);

}  // namespace install
