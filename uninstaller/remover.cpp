/*
 * Carries out a removal plan and single removals on disk, collecting every result in an Outcome
 * and a note line. carry_out opens each step's entry through open_checked, which checks it against
 * the real place of the step's root; each root is resolved once and cached. Entries whose kind
 * differs from the step, and files whose last-write time is not among file_times, are kept.
 * remove_entry deletes through the handle that was opened and checked, and judges the result by
 * whether the path still exists afterwards. remove_checked does the same for one path, using the
 * real place of its parent as the root.
 */
#include "uninstaller/remover.h"

#include <algorithm>

#include "install/entry_removal.h"
#include "install/path_rules.h"
#include "platform/file_entry.h"
#include "platform/files.h"

namespace uninstaller {

namespace {

// Compared with the error of a failed folder removal: only this error marks a folder as left
// rather than failed.
constexpr unsigned long kDirNotEmpty = 145;

// Appends the OS error in parentheses, e.g. "C:\\x\\a.dll" and 5 give "C:\\x\\a.dll (5)".
std::string with_error(const std::string& path, unsigned long error) {
  return path + " (" + std::to_string(error) + ")";
}

// The real place of a folder, canonical; empty when it cannot be opened.
std::string real_place(const std::string& folder) {
  return install::canonical_path(platform::final_path_of(folder));
}

bool gone(const std::string& path) { return !platform::file_exists(path); }

enum class Opened { kOpen, kGone, kFailed };

// Opens path as itself and checks that it really lies inside real_root
// (install::open_entry_inside, the setup's own removal check).
Opened open_checked(const std::string& path, const std::string& real_root, platform::FileEntry* entry,
                    platform::EntryFacts* facts, Outcome* outcome, const Note& note) {
  unsigned long error = 0;
  std::string real;
  // Only kOpen leaves the entry usable; kGone is silent, and kFailed and kOutside both record the
  // path and return kFailed.
  switch (install::open_entry_inside(path, real_root, entry, facts, &error, &real)) {
    case install::EntryOpen::kOpen: return Opened::kOpen;
    case install::EntryOpen::kGone: return Opened::kGone;
    case install::EntryOpen::kFailed:
      outcome->failed.push_back(with_error(path, error));
      note("无法打开 " + with_error(path, error));
      return Opened::kFailed;
    case install::EntryOpen::kOutside: break;
  }
  outcome->refused.push_back(path);
  note("不在安装目录中（实际位置 " + real + "），未删除：" + path);
  return Opened::kFailed;
}

bool remove_entry(platform::FileEntry* entry, const std::string& path, bool folder, Outcome* outcome,
                  const Note& note) {
  unsigned long error = 0;
  const bool ok = entry->remove(&error);
  // Success is judged by the path being gone, not by the return value of remove.
  if (gone(path)) {
    ++outcome->removed;
    return true;
  }
  // A folder counts as left when removal failed with kDirNotEmpty, or when it reported success yet
  // still exists; any other folder error, and any file still present, goes to failed, with error 0
  // when remove reported success.
  if (folder && (!ok ? error == kDirNotEmpty : true)) {
    outcome->left_folders.push_back(path);
    note("文件夹不为空，已保留：" + path);
    return false;
  }
  outcome->failed.push_back(with_error(path, ok ? 0 : error));
  note("无法删除 " + with_error(path, ok ? 0 : error));
  return false;
}

}  // namespace

// Plan-refused paths are recorded first, so they precede any paths refused on disk.
void carry_out(const Plan& plan, const std::vector<uint64_t>& file_times, Outcome* outcome, const Note& note) {
  for (const std::string& path : plan.refused) {
    outcome->refused.push_back(path);
    note("不在安装目录中，未删除：" + path);
  }
  // Real places of the roots, resolved once.
  std::vector<std::pair<std::string, std::string>> roots;
  // A linear cache of pairs: the first step under a root resolves it, and later steps reuse the
  // stored value, even an empty one.
  auto real_root_of = [&](const std::string& root) {
    for (const auto& r : roots)
      if (r.first == root) return r.second;
    roots.push_back({root, real_place(root)});
    return roots.back().second;
  };
  for (const Step& step : plan.steps) {
    platform::FileEntry entry;
    platform::EntryFacts facts;
    if (open_checked(step.path, real_root_of(step.root), &entry, &facts, outcome, note) != Opened::kOpen) continue;
    const bool wants_folder = step.kind == StepKind::kFolder || step.kind == StepKind::kGroupFolder;
    if (facts.folder != wants_folder && !facts.link) {
      // Something else stands where the setup put a file or a folder: not ours.
      outcome->left_folders.push_back(step.path);
      note("类型与安装时不同，已保留：" + step.path);
      continue;
    }
    // binary_search needs file_times sorted ascending; an exact match of last_write is required.
    if (step.kind == StepKind::kFile && !facts.link &&
        !std::binary_search(file_times.begin(), file_times.end(), facts.last_write)) {
      outcome->kept_changed.push_back(step.path);
      note("安装后被更改过，已保留：" + step.path);
      continue;
    }
    if (remove_entry(&entry, step.path, wants_folder && !facts.link, outcome, note)) note("已删除：" + step.path);
  }
}

namespace {

// Removes path, a folder (want_folder) or a file, when it is still there and
// of that kind; a link is never a folder to remove. True when it is gone.
bool remove_checked(const std::string& given, bool want_folder, Outcome* outcome, const Note& note) {
  const std::string path = install::canonical_path(given);
  const std::string parent = install::parent_path(path);
  // No outcome entry or note here: the caller just sees false.
  if (path.empty() || parent.empty()) return false;
  platform::FileEntry entry;
  platform::EntryFacts facts;
  switch (open_checked(path, real_place(parent), &entry, &facts, outcome, note)) {
    case Opened::kGone: return true;
    case Opened::kFailed: return false;
    case Opened::kOpen: break;
  }
  // A kind mismatch returns false without recording anything in outcome.
  if (want_folder ? (!facts.folder || facts.link) : facts.folder) return false;
  const bool removed = remove_entry(&entry, path, want_folder, outcome, note);
  if (removed) note("已删除：" + path);
  return removed;
}

}  // namespace

bool remove_folder_if_empty(const std::string& folder, Outcome* outcome, const Note& note) {
  return remove_checked(folder, true, outcome, note);
}

bool remove_own_file(const std::string& file, Outcome* outcome, const Note& note) {
  return remove_checked(file, false, outcome, note);
}

}  // namespace uninstaller
