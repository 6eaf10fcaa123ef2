#include "install/entry_removal.h"

#include <vector>

#include "install/path_rules.h"
#include "platform/files.h"
#include "platform/os_error.h"

namespace install {

namespace {

constexpr unsigned long kFileNotFound = 2;
constexpr unsigned long kPathNotFound = 3;

// Empties the folder opened as folder at path, whose real place is real
// (canonical). The names come from the handle, the entries are opened by
// path and checked against real.
void remove_below(const platform::FileEntry& folder, const std::string& path, const std::string& real,
                  const std::function<void(const std::string&)>& after_listing) {
  std::vector<std::string> names;
  unsigned long error = 0;
  if (!folder.entry_names(&names, &error)) {
    platform::trace_os_failure("GetFileInformationByHandleEx", path, error);
    return;
  }
  if (after_listing) after_listing(path);
  for (const std::string& name : names) {
    const std::string child = path + "\\" + name;
    platform::FileEntry entry;
    platform::EntryFacts facts;
    std::string child_real;
    switch (open_entry_inside(child, real, &entry, &facts, &error, &child_real)) {
      case EntryOpen::kGone: continue;
      case EntryOpen::kFailed: platform::trace_os_failure("CreateFileW", child, error); continue;
      case EntryOpen::kOutside: platform::trace_failure("删除", child, "实际位置不在文件夹中：" + child_real); continue;
      case EntryOpen::kOpen: break;
    }
    // Directly in the folder, under the listed name: anything else was
    // reached through a link (Wine opens a Unix link as what it points to).
    if (!same_path(child_real, real + "\\" + name)) {
      platform::trace_failure("删除", child, "实际位置不在文件夹中：" + child_real);
      continue;
    }
    // A link or junction goes as itself; only a real folder is entered.
    if (facts.folder && !facts.link) remove_below(entry, child, child_real, after_listing);
    if (!entry.remove(&error)) platform::trace_os_failure("SetFileInformationByHandle", child, error);
  }
}

}  // namespace

EntryOpen open_entry_inside(const std::string& path, const std::string& real_root, platform::FileEntry* entry,
                            platform::EntryFacts* facts, unsigned long* error, std::string* real) {
  *error = 0;
  real->clear();
  if (!entry->open(path, error)) return *error == kFileNotFound || *error == kPathNotFound ? EntryOpen::kGone : EntryOpen::kFailed;
  *real = canonical_path(entry->final_path());
  if (real_root.empty() || real->empty() || !is_inside(*real, real_root) || !entry->facts(facts)) {
    entry->close();
    return EntryOpen::kOutside;
  }
  return EntryOpen::kOpen;
}

bool remove_folder_tree(const std::string& folder, const std::function<void(const std::string&)>& after_listing) {
  const std::string path = canonical_path(folder);
  if (path.empty() || !platform::is_deletable_folder_path(path)) {
    platform::trace_failure("删除文件夹", folder, "根、含 . 或 .. 的路径或设备路径，不删除");
    return false;
  }
  platform::FileEntry root;
  platform::EntryFacts facts;
  unsigned long error = 0;
  if (!root.open(path, &error)) {
    if (error == kFileNotFound || error == kPathNotFound) return true;
    platform::trace_os_failure("CreateFileW", path, error);
    return false;
  }
  // The folder must really lie where its path says: its real place is its
  // parent's real place and its own name, not somewhere a link leads.
  const std::string real = canonical_path(root.final_path());
  const std::string parent_real = canonical_path(platform::final_path_of(parent_path(path)));
  const size_t name_at = parent_path(path).size() + (parent_path(path).back() == '\\' ? 0 : 1);
  if (real.empty() || parent_real.empty() ||
      !same_path(real, parent_real + (parent_real.back() == '\\' ? "" : "\\") + path.substr(name_at)) ||
      !root.facts(&facts) || !facts.folder || facts.link) {
    platform::trace_failure("删除文件夹", path, "不是文件夹，或是链接、连接点");
    return false;
  }
  remove_below(root, path, real, after_listing);
  if (!root.remove(&error)) {
    platform::trace_os_failure("SetFileInformationByHandle", path, error);
    return false;
  }
  return !platform::file_exists(path);
}

}  // namespace install
