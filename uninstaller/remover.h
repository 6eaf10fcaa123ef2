#pragma once
// Carrying out a removal plan on the disk. Each entry is opened as itself
// (a link is never followed), must really lie inside its step's trusted
// folder, and is removed through the same handle that was checked.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uninstaller/removal_plan.h"

namespace uninstaller {

struct Outcome {
  int removed = 0;
  std::vector<std::string> kept_changed;  // files changed since the setup wrote them
  std::vector<std::string> left_folders;  // folders still holding something
  std::vector<std::string> refused;       // paths outside the trusted places (by text or on disk)
  std::vector<std::string> failed;        // entries that could not be removed, with the OS error
};

// A line for the text log (ANSI code page); may be empty.
using Note = std::function<void(const std::string&)>;

// Carries out the steps in order. A kFile whose last-write time is not among
// file_times (the times the setup left) is kept; a folder that is not empty
// stays; an entry already gone counts for nothing; an entry whose real place
// (links resolved) is outside its root is refused.
void carry_out(const Plan& plan, const std::vector<uint64_t>& file_times, Outcome* outcome, const Note& note);

// Removes one folder when it is empty and really lies where its path says
// (its parent's real place equals the real place of the path's parent text).
// True when it is gone afterwards; a folder already gone counts as gone.
bool remove_folder_if_empty(const std::string& folder, Outcome* outcome, const Note& note);

// Removes one file that must really lie directly in folder, whatever its
// time (the uninstaller's own file, the log). True when gone afterwards.
bool remove_own_file(const std::string& file, Outcome* outcome, const Note& note);

}  // namespace uninstaller
