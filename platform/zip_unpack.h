#pragma once
// The extraction's logic: reading an archive's central directory and
// unpacking its entries under a folder, as pure code over the file calls it
// needs (UnpackFiles). zip_extract.cpp gives it the Win32 calls; the fuzz
// target an in-memory file system.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/lead_bytes.h"
#include "platform/zip_format.h"

namespace platform::zip {

// The file calls of one extraction. Paths are ANSI texts of the code page the
// caller's rule describes. At most one output file is open at a time.
// Every call returns its failure as a result; none throws.
class UnpackFiles {
 public:
  enum class Created { kCreated, kExists, kFailed };
  virtual ~UnpackFiles() = default;

  // Reads exactly size bytes of the archive at offset; false on an error or a
  // short read. A read that starts where the previous one ended costs no seek.
  virtual bool read_archive(uint64_t offset, void* data, uint32_t size) = 0;
  // Creates the folder and every missing one above it; true when it exists
  // afterwards.
  virtual bool make_folders(const std::string& folder) = 0;
  // Creates path as a new, empty file open for writing: kExists when
  // something of that name is there already (nothing is changed), kFailed
  // on any other error.
  virtual Created create_new_file(const std::string& path) = 0;
  // Appends size bytes to the open file; false unless all were written.
  virtual bool write_file(const void* data, uint32_t size) = 0;
  // Closes the open file, first giving it the DOS date and time (local time)
  // as its times when set_times; false when the close fails.
  virtual bool close_file(bool set_times, uint16_t dos_date, uint16_t dos_time) = 0;
  // Renames the closed file from to to in the same folder, replacing a file
  // there (a read-only one too); false when that cannot be done.
  virtual bool replace_file(const std::string& from, const std::string& to) = 0;
  // Deletes the file; failures are ignored.
  virtual void delete_file(const std::string& path) = 0;
};

// Reads the central directory of an archive of archive_size bytes: the file
// must start with a local header signature and have an end record whose
// directory lies inside it. False when it is not such a ZIP.
bool read_directory(UnpackFiles& files, uint64_t archive_size, EndOfCentralDirectory* end,
                    std::vector<CentralEntry>* entries);

// Why unpack_entries stopped, for the trace: the entry (its name as stored)
// and what was wrong with its data. cause stays nullptr when a file call
// failed (the UnpackFiles implementation reports that itself) and entry stays
// empty when no single entry was at fault (entries sharing their bytes).
struct UnpackFault {
  std::string entry;
  const char* cause = nullptr;
};

// Called after each unpacked entry with its full destination path (a
// folder's ends with '\'), its index and the number of entries.
using EntryDone = std::function<void(const std::string& target, size_t index, size_t count)>;

// Asked when a file entry's target exists (create_new_file gave kExists),
// with its full destination path and its central-directory record: true
// keeps whatever stands there (nothing is written for that entry, which still
// counts as unpacked and gets its entry_done).
using KeepTarget = std::function<bool(const std::string& target, const CentralEntry& entry)>;

// Unpacks the entries read by read_directory under destination (an existing
// folder, ending with '\'), in directory order; names are split by `rule`,
// the code page of the file calls. Before anything is written every name must
// pass is_safe_entry_name (and a file's name must not end in a separator)
// and the entries' spans plan_entry_limits; then each
// entry: a folder is made with its missing levels; a file whose target does
// not exist yet is written there and deleted again when its data are not
// complete and right (size, CRC-32, data inside the entry's span); one whose
// target exists is written under a new temporary name in its folder and
// moved over the target only when its data are complete and right. So a
// failed entry leaves its target as it was. The walk stops at the first
// failure. True when every entry was unpacked; on false *fault (when given)
// says which entry and why. With keep, a file entry it answers true for is
// passed over (see KeepTarget).
bool unpack_entries(UnpackFiles& files, const EndOfCentralDirectory& end, uint64_t archive_size,
                    const std::vector<CentralEntry>& entries, const std::string& destination,
                    const LeadBytes& rule, const EntryDone& entry_done, UnpackFault* fault = nullptr,
                    const KeepTarget& keep = nullptr);

}  // namespace platform::zip
