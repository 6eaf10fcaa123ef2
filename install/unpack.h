#pragma once
// The install worker's unpacking: both archives written to the work folder and
// unpacked into the program and database folders, one list line, one progress
// step and one uninstall-log record per extracted entry. Runs on the worker
// thread (while the program archive unpacks, a helper thread decodes the
// database archive into memory; it has ended before unpack_payloads
// returns); everything it shows goes through an UnpackView, so this code
// knows nothing of the window.
#include <cstdint>
#include <string>

namespace install {

// What page 5 shows. The wizard implements it over its list box and progress
// bar; the calls come from the worker thread.
class UnpackView {
 public:
  virtual ~UnpackView() = default;
  // Appends a line to the progress list and scrolls it into view.
  virtual void add_line(const std::string& text) = 0;
  virtual void set_progress_range(int minimum, int maximum) = 0;
  virtual void set_progress(int position) = 0;
};

struct UnpackFolders {
  std::string work;      // per-run work folder, ends with a backslash; made
                         // private by its owner before (wizard/work_folder.h)
  std::string program;   // AppFolder as typed, normally ends with a backslash
  std::string database;  // DataFolder as typed
};

class DecodedAhead;

// Runs the unpacking sequence. A file that exists and has been changed since
// an earlier installation put it there is kept (install/kept_files.h): it
// gets its record, and its list line names it as kept. Returns an empty text when both archives were
// unpacked and the log closed; otherwise the message that tells the user which
// step failed. On failure the new log is left open with every record already
// appended; the caller undoes the run (install/install_run.h: undo_run) and
// ends the process. Under a run begun with begin_run every folder, file and
// replaced file is announced to it first. On failure *os_error (when given) gets the OS error behind it, 0
// when the archive's data was at fault.
//
// program_ahead, when given, is the program archive started decoding earlier
// (install/decoded_ahead.h): its bytes are written (it is waited for if
// still decoding) and then released; without them the archive is decoded on
// its way into the file as always.
std::string unpack_payloads(const UnpackFolders& folders, UnpackView& view, uint32_t* os_error = nullptr,
                            DecodedAhead* program_ahead = nullptr);

// The failure messages, one per step that can stop the installation.
extern const char kProgramCopyFailed[];
extern const char kProgramUnpackFailed[];
extern const char kDatabaseCopyFailed[];
extern const char kDatabaseUnpackFailed[];

}  // namespace install
