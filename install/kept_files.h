#pragma once
// Which files a second run of the setup (a repair, or a newer version over an
// older one) leaves as they are: those the shop has changed since they were
// installed, by the rule the uninstaller keeps them by. Everything else that
// exists is replaced.
#include <cstdint>
#include <string>
#include <vector>

#include "install/uninstall_entry.h"

namespace install {

// What is known of a file that stands where an archive entry goes.
struct ExistingFile {
  bool plain_file = true;     // false: a folder, a link or junction, or nothing readable
  uint64_t last_write = 0;    // UTC FILETIME
  bool inside_earlier = false;  // inside the earlier entry's program or database folder
};

// The rule. A file has been changed since the setup put it there when its
// last-write time is not among earlier_times (the times the earlier
// installation left, as its entry keeps them), or when no earlier entry names
// its folder (inside_earlier false: a folder of files the setup did not put
// there). same_bytes is asked only for a file that counts as changed by that:
// true when its size and CRC-32 equal the archive entry's, which is no change
// whatever its time. Only a plain file can be the shop's: a link is replaced
// as itself (never followed), as the uninstaller removes it, and a folder
// where a file goes stops the unpacking as it always did. Pure.
template <typename SameBytes>
bool changed_since_installed(const ExistingFile& file, const std::vector<uint64_t>& earlier_times,
                             SameBytes same_bytes);

// Before an unpacking: reads the earlier installation's entry (none is
// fine) and forgets the files kept by any earlier call. Worker thread.
void start_keeping_changed_files();

// The extraction's question for a target that exists: true (and the file is
// remembered as kept) when it has been changed since it was installed, by
// changed_since_installed against the entry read by
// start_keeping_changed_files; size and crc32 are the archive entry's.
// Worker thread.
bool keep_changed_file(const std::string& target, uint64_t size, uint32_t crc32);

// Remembers path as kept by this run, like keep_changed_file's: a changed
// file the new archives no longer carry, which stays. Worker thread.
void add_kept_file(const std::string& path);

// The files this run kept, full paths as the extraction gave them. Read once
// the unpacking has ended.
const std::vector<std::string>& kept_files();

// The line page 5's list and the run's log show for a kept file.
std::string kept_file_line(const std::string& path);

template <typename SameBytes>
bool changed_since_installed(const ExistingFile& file, const std::vector<uint64_t>& earlier_times,
                             SameBytes same_bytes) {
  if (!file.plain_file) return false;
  bool time_left_by_setup = false;
  if (file.inside_earlier)
    for (uint64_t t : earlier_times) time_left_by_setup = time_left_by_setup || t == file.last_write;
  return !time_left_by_setup && !same_bytes();
}

}  // namespace install
