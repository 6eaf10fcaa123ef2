#include "install/kept_files.h"

#include "install/path_rules.h"
#include "install/real_paths.h"
#include "platform/file_crc.h"
#include "platform/file_entry.h"

namespace install {

namespace {

// Set before the worker unpacks and read after it has finished (page 6, or
// the unattended run's next step on the same thread).
UninstallEntry g_earlier;
bool g_earlier_found = false;
std::vector<std::string> g_kept;

}  // namespace

void start_keeping_changed_files() {
  g_earlier_found = read_uninstall_entry(&g_earlier);
  g_kept.clear();
}

bool keep_changed_file(const std::string& target, uint64_t size, uint32_t crc32) {
  platform::FileEntry entry;
  platform::EntryFacts facts;
  ExistingFile file;
  // Nothing readable there: the write decides, as before.
  file.plain_file = entry.open(target) && entry.facts(&facts) && !facts.link && !facts.folder;
  file.last_write = facts.last_write;
  entry.close();
  // By what the paths name: an earlier entry may spell its folder by an 8.3
  // alias, this run the long name, or the other way round.
  file.inside_earlier = g_earlier_found && (really_inside(target, g_earlier.program_folder) ||
                                            (!g_earlier.database_folder.empty() &&
                                             really_inside(target, g_earlier.database_folder)));
  const bool changed = changed_since_installed(file, g_earlier.file_times, [&] {
    return platform::file_matches_size_and_crc32(target, size, crc32);
  });
  if (changed) g_kept.push_back(target);
  return changed;
}

void add_kept_file(const std::string& path) { g_kept.push_back(path); }

const std::vector<std::string>& kept_files() { return g_kept; }

std::string kept_file_line(const std::string& path) { return "保留已修改的文件：" + path; }

}  // namespace install
