#pragma once
// The folder browser: a thin layer over SHBrowseForFolderW (texts GBK).
#include <string>

namespace platform {

// Shows the shell's folder browser rooted at the desktop, with an edit box,
// owned by the active window of the calling thread (which stays disabled while
// the browser is up), titled `title`; with include_files the browser lists
// files too. Returns the chosen item's file-system path (no trailing backslash
// except on a drive root such as "D:\"); empty when the user cancels or the
// item has no file-system path or one with a character GBK cannot hold. COM must be initialised on the calling thread.
std::string browse_for_folder(const std::string& title, bool include_files = false);

}  // namespace platform
