#pragma once
// The window's archive extraction component: unpacks a PKWARE ZIP archive
// (stored and deflated entries) into a folder, raising one event per entry.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/zip_format.h"

namespace platform {

// Told of each change an extraction is about to make, before it makes it, so
// that the run can undo it later. Called on the extracting thread; a false
// answer stops the extraction (the watcher has traced why and left the OS
// error behind it as the thread's last error, 0 for none).
class ExtractWatcher {
 public:
  virtual ~ExtractWatcher() = default;
  // folder (ending with a backslash) is about to be made with whatever levels
  // of it are missing.
  virtual bool before_folder(const std::string& folder) = 0;
  // A new file is about to be created at path, where nothing stands.
  virtual bool before_new_file(const std::string& path) = 0;
  // The existing file target is about to be replaced: the watcher takes it
  // out of the way (a rename, keeping its bytes and times) so the new one is
  // moved in where nothing stands; true when target is free now.
  virtual bool before_replace(const std::string& target) = 0;
};

class ZipComponent {
 public:
  // Unpacks archive into destination. Result:
  //  -1  either argument empty, or the archive file is missing; nothing
  //      happens, no event;
  //   0  the destination folder cannot be created, the file is not a ZIP
  //      (must start with "PK\3\4" and have a readable central directory), an
  //      entry name is not safe by the system's code page (zip::
  //      is_safe_entry_name: leaving the destination, devices, streams, names
  //      Windows refuses or changes) or entries share their bytes (zip::
  //      plan_entry_limits), both checked for all entries before anything is
  //      written; or an entry fails (unsupported method or encryption, read,
  //      inflate, write, size or CRC-32 mismatch, data beyond its span, folder
  //      not creatable), or an entry would be written through a link: each
  //      entry goes below the destination's real place, every folder level
  //      opened as itself relative to its held parent, refused when it is a
  //      link or junction or really lies elsewhere, and held without delete
  //      sharing until the extraction ends; every file made, renamed and
  //      deleted relative to its held folder (inside_folder.h; a refusal's
  //      error is ERROR_ACCESS_DENIED, the level traced). Nothing is
  //      written where a link points, one laid between two entries
  //      included. A file is written under a temporary name beside its
  //      target and moved over it only when complete, so a failed entry
  //      leaves the file it would have replaced as it was;
  //   1  every entry was unpacked.
  // Entries go in central-directory order to destination + name ('/' made
  // '\'); folders are created with all missing levels; files replace existing
  // ones (read-only ones too), get the entry's time and normal attributes. Folders above a file are
  // not created for it (the archive must carry folder entries). After each
  // entry current_name() is its full path and the handler gets
  // 100 * i / n (i from 0). Unless the result is -1, a closing event follows:
  // position 100 with the last entry's name when the entries were counted,
  // else position 0 with an empty name. So n entries give n + 1 events.
  int extract(const std::string& archive, const std::string& destination);

  // After a result of 0: the OS error that stopped the extraction (a file
  // that could not be written, a folder that could not be made), 0 when the
  // archive's data was at fault (not a ZIP, bad entry, CRC-32 mismatch).
  // After -1: the error of looking the archive up, 0 for an empty argument.
  // Either way the failure was traced (os_error.h): the call with its path,
  // or the archive's entry with what was wrong with it.
  uint32_t failure_os_error() const { return failure_os_error_; }

  // Full destination path of the latest event's entry (a folder's ends with a
  // backslash); empty before the first entry of an extract.
  std::string current_name() const { return current_name_; }

  // The per-entry event, called synchronously on the extracting thread.
  void set_entry_done_handler(std::function<void(int position)> handler) { handler_ = std::move(handler); }

  // Asked on the extracting thread before a file entry is written whose
  // target exists (a link counts as existing, and is never followed), with
  // its full path and the entry's size and CRC-32: true keeps the target as
  // it is (nothing is written; the entry still gets its event). Without a
  // handler every target is replaced.
  using KeepHandler = std::function<bool(const std::string& target, uint64_t size, uint32_t crc32)>;
  void set_keep_handler(KeepHandler handler) { keep_ = std::move(handler); }

  // With a watcher, every folder, file and replacement is announced to it
  // first (see ExtractWatcher); nullptr (the default) for none.
  void set_watcher(ExtractWatcher* watcher) { watcher_ = watcher; }

  // True when the latest event's entry was a file kept by the keep handler.
  bool current_kept() const { return current_kept_; }

 private:
  void fire(int position) {
    if (handler_) handler_(position);
  }
  std::string current_name_;
  bool current_kept_ = false;
  bool next_kept_ = false;
  KeepHandler keep_;
  ExtractWatcher* watcher_ = nullptr;
  uint32_t failure_os_error_ = 0;
  std::function<void(int)> handler_;
};

// Reads the central directory of the ZIP at path into out; false when the file
// cannot be read or is not a ZIP.
bool list_archive(const std::string& path, std::vector<zip::CentralEntry>* out);

}  // namespace platform
