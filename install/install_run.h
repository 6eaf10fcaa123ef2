#pragma once
// A run of the setup as one change to the machine that either completes or
// is undone. The run owns its journal (install/run_journal.h) in a folder it
// makes private inside the program folder, "~setup-run": every folder and
// file the run is about to make, and every file it is about to replace, is
// written there (and flushed) first; a file it replaces is moved aside into
// that folder (a rename on the same volume: the shop's bytes and times stay
// exactly), never deleted. The new uninstall.log is written beside the old
// one and put in its place in one step only when every file is in place; the
// Programs and Features entry follows it. Until then the old log and entry
// stand. A run that fails is undone by undo_run; one that was cut off (power
// cut, killed) is undone by the next run of the setup or of the uninstaller
// (undo_unfinished_run). Used by one thread at a time: the interface thread
// begins, the worker unpacks and may undo, page 6 completes.
#include <cstdint>
#include <functional>
#include <string>

#include "install/uninstall_entry.h"

namespace platform {
class ExtractWatcher;
}

namespace install {

// A line for the run's log (and /LOG=).
using RunNote = std::function<void(const std::string&)>;

// The private folder's name inside the program folder (and inside the
// database folder when files there are moved aside across volumes).
extern const char kRunFolderName[];

// Undoes a run that was cut off: the journal in program_folder's run folder,
// when there is one, is read and every step it names is taken back (see
// undo_run); a journal of a completed run only has its folder removed.
// Entries are removed through checked handles (install/entry_removal.h) and
// only inside the journal's two folders. note gets what was put back. True
// when nothing was to be undone or all of it was. A journal its writer still
// holds open (a run under way, in this process or another) is not a cut-off
// run: nothing is touched, note says so, false.
bool undo_unfinished_run(const std::string& program_folder, const RunNote& note);

// Before page 5's folder checks: undoes an unfinished run in program_folder
// and in the earlier installation's program folder (its entry), then
// remembers which levels of both folders do not exist yet, so that the run
// that follows removes them again when it is undone.
void prepare_run(const std::string& program_folder, const std::string& database_folder, const RunNote& note);

// After the folder checks, before anything is unpacked: makes the run folder
// (private, in the creating call) and its journal, records the folder levels
// prepare_run found missing, and creates the new log (create_uninstall_log).
// False, with the OS error in *os_error when given, when the folder or the
// journal cannot be made: then nothing was changed by the run and it must not
// go on.
bool begin_run(const std::string& program_folder, const std::string& database_folder, uint32_t* os_error = nullptr);

// The extraction's watcher for the run begun (platform/zip_extract.h);
// nullptr when no run is under way.
platform::ExtractWatcher* run_watcher();

enum class RunEnd {
  kComplete,         // log in place, entry written, moved-aside files deleted
  kUndone,           // the new log could not be put in place: the run was undone
  kEntryNotWritten,  // complete but for the entry (*os_error says why)
};

// Page 6's end: closes the new log; on an upgrade, moves aside the files the
// earlier log names inside the earlier entry's folders that the new log does
// not (unchanged by the shop; a changed one stays, gets its record in the new
// log and counts as kept, install/kept_files.h); puts the new log in place of
// the old one in one step, writes the Programs and Features entry (write_uninstall_entry), marks
// the journal complete and deletes the moved-aside files with the run
// folder. When the log cannot be put in place the run is undone (undo_run)
// and the old log and entry stay.
RunEnd complete_run(const std::string& program_folder, const std::string& database_folder,
                    const ShortcutsMade& shortcuts, const RunNote& note, uint32_t* os_error = nullptr);

// The run failed: closes the new log and the journal, then takes every step
// back, latest first: each file it created is removed, each file it moved
// aside is put back where it was, then each folder it made (the chosen
// folders too, when the run made them) is removed if empty, then the run
// folder. The old log and entry were never touched. note gets a line per
// file put back and a summary. Does nothing when no run is under way.
void undo_run(const RunNote& note);

}  // namespace install
