#include "install/install_run.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "install/entry_removal.h"
#include "install/install_log.h"
#include "install/kept_files.h"
#include "install/log_records.h"
#include "install/path_rules.h"
#include "install/run_journal.h"
#include "platform/durable_file.h"
#include "platform/file_entry.h"
#include "platform/files.h"
#include "platform/os_error.h"
#include "platform/private_folder.h"
#include "platform/zip_extract.h"
#include "uninstall_log/table_engine.h"

namespace install {

const char kRunFolderName[] = "~setup-run";

namespace {

constexpr char kJournalName[] = "journal";
constexpr char kOldLogName[] = "uninstall.log";
constexpr uint32_t kAccessDenied = 5;

// folder with one final backslash.
std::string with_backslash(const std::string& folder) {
  return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

std::string run_folder_of(const std::string& folder) { return with_backslash(folder) + kRunFolderName + "\\"; }

// The levels of folder that do not exist, the top one first.
std::vector<std::string> missing_levels(const std::string& folder) {
  std::vector<std::string> levels;
  for (std::string level = canonical_path(folder); !level.empty() && !platform::folder_exists(level);
       level = parent_path(level))
    levels.insert(levels.begin(), level);
  return levels;
}

// The run under way in this process.
class Run : public platform::ExtractWatcher {
 public:
  bool active() const { return journal_.is_open(); }

  bool begin(const std::string& program, const std::string& database, const std::vector<std::string>& made,
             uint32_t* os_error) {
    program_ = program;
    database_ = database;
    run_folder_ = run_folder_of(program);
    database_run_folder_.clear();
    aside_count_ = 0;
    if (!platform::create_private_folder(run_folder_, os_error)) return false;
    if (!journal_.create(run_folder_ + kJournalName, os_error)) {
      platform::delete_directory(run_folder_);
      return false;
    }
    bool ok = write({JournalRecord::Kind::kProgramFolder, program, database});
    for (const std::string& level : made) ok = ok && write({JournalRecord::Kind::kFolderMade, level, ""});
    ok = ok && write({JournalRecord::Kind::kFileMade, new_uninstall_log_path(program), ""});
    if (!ok) {
      if (os_error) *os_error = platform::last_os_error();
      journal_.close();
      remove_folder_tree(run_folder_);
      return false;
    }
    create_uninstall_log(program);
    return true;
  }

  bool before_folder(const std::string& folder) override {
    for (const std::string& level : missing_levels(folder))
      if (!write({JournalRecord::Kind::kFolderMade, level, ""})) return false;
    return true;
  }

  bool before_new_file(const std::string& path) override { return write({JournalRecord::Kind::kFileMade, path, ""}); }

  bool before_replace(const std::string& target) override {
    // A folder where a file goes stops the unpacking, as it always did; a
    // link is moved aside as itself.
    platform::FileEntry entry;
    platform::EntryFacts facts;
    if (entry.open(target) && entry.facts(&facts) && facts.folder && !facts.link) {
      // What moving a file over a folder gives, as before.
      platform::trace_os_failure("MoveFileExW", target, kAccessDenied);
      platform::set_last_os_error(kAccessDenied);
      return false;
    }
    entry.close();
    const std::string aside = aside_path(target);
    if (aside.empty()) return false;
    if (!write({JournalRecord::Kind::kKeptAside, target, aside})) return false;
    if (!platform::move_file_on_volume(target, aside)) return false;
    return write({JournalRecord::Kind::kFileMade, target, ""});
  }

  // A file the run takes away: moved aside, put back if the run is undone.
  bool move_aside(const std::string& path) {
    const std::string aside = aside_path(path);
    return !aside.empty() && write({JournalRecord::Kind::kKeptAside, path, aside}) &&
           platform::move_file_on_volume(path, aside);
  }

  // The old log copied aside (it stays in place until the new one replaces
  // it), then the new log in its place.
  bool put_log_in_place(uint32_t* os_error) {
    const std::string log = uninstall_log_path(program_);
    if (platform::file_exists(log)) {
      const std::string copy = run_folder_ + kOldLogName;
      // Written once the copy is whole: until the replace below, the log in
      // place is the old one and nothing needs putting back.
      if (!platform::copy_new_file(log, copy) || !write({JournalRecord::Kind::kKeptAside, log, copy})) {
        if (os_error) *os_error = platform::last_os_error();
        return false;
      }
    }
    return put_uninstall_log_in_place(program_, os_error);
  }

  // The journal says the run is complete; then the moved-aside files go.
  void finish() {
    write({JournalRecord::Kind::kComplete, "", ""});
    journal_.close();
    remove_folder_tree(run_folder_);
    if (!database_run_folder_.empty()) remove_folder_tree(database_run_folder_);
  }

  void close_journal() { journal_.close(); }

  const std::string& program() const { return program_; }

 private:
  bool write(const JournalRecord& record) { return journal_.append(journal_line(record)); }

  // A new name in the run folder on target's volume: the program folder's,
  // or for a target outside it the database folder's (made, private, the
  // first time it is needed).
  std::string aside_path(const std::string& target) {
    std::string folder = run_folder_;
    if (!is_inside(target, program_)) {
      if (database_run_folder_.empty()) {
        const std::string made = run_folder_of(database_);
        uint32_t error = 0;
        if (!write({JournalRecord::Kind::kFolderMade, canonical_path(made), ""}) ||
            !platform::create_private_folder(made, &error))
          return std::string();
        database_run_folder_ = made;
      }
      folder = database_run_folder_;
    }
    return folder + std::to_string(++aside_count_);
  }

  platform::AppendOnlyFile journal_;
  std::string program_, database_, run_folder_, database_run_folder_;
  unsigned aside_count_ = 0;
};

Run g_run;
std::vector<std::string> g_missing;  // prepare_run's finding

// Where a path of the journal may be acted on: inside one of its folders.
struct Roots {
  std::string program, database;            // as the journal names them
  std::string program_real, database_real;  // their real places, canonical
  bool holds(const std::string& path) const {
    return is_inside(path, program) || (!database.empty() && is_inside(path, database));
  }
  const std::string& real_root_of(const std::string& path) const {
    return is_inside(path, program) ? program_real : database_real;
  }
  bool is_run_file(const std::string& path) const {
    return is_inside(path, run_folder_of(program)) || (!database.empty() && is_inside(path, run_folder_of(database)));
  }
  // A folder a run may have made: one of the two, inside them, or above them.
  bool may_have_made(const std::string& folder) const {
    for (const std::string& root : {program, database}) {
      if (root.empty()) continue;
      if (same_path(folder, root) || is_inside(folder, root) || is_inside(root, folder)) return true;
    }
    return false;
  }
};

// Removes the file the run made at path, through a handle checked to lie
// inside the folder; a folder there is not the run's file. True when it is gone.
bool remove_made_file(const std::string& path, const Roots& roots) {
  platform::FileEntry entry;
  platform::EntryFacts facts;
  unsigned long error = 0;
  std::string real;
  switch (open_entry_inside(path, roots.real_root_of(path), &entry, &facts, &error, &real)) {
    case EntryOpen::kGone: return true;
    case EntryOpen::kFailed: platform::trace_os_failure("CreateFileW", path, error); return false;
    case EntryOpen::kOutside: platform::trace_failure("删除", path, "实际位置不在文件夹中：" + real); return false;
    case EntryOpen::kOpen: break;
  }
  if (facts.folder && !facts.link) return true;
  if (entry.remove(&error)) return true;
  platform::trace_os_failure("SetFileInformationByHandle", path, error);
  return false;
}

// Removes a folder the run made when it is empty and really a folder.
void remove_made_folder(const std::string& folder) {
  platform::FileEntry entry;
  platform::EntryFacts facts;
  if (!entry.open(folder) || !entry.facts(&facts) || !facts.folder || facts.link) return;
  unsigned long error = 0;
  entry.remove(&error);  // not empty: it holds what was there before, or the shop's
}

// Takes back the run whose journal lies in run_folder. program_folder, when
// not empty, must be the journal's program folder.
bool undo_journal(const std::string& run_folder, const std::string& program_folder, const RunNote& note) {
  platform::FileEntry folder;
  platform::EntryFacts facts;
  if (!folder.open(run_folder)) return true;  // no run to undo
  const bool real_folder = folder.facts(&facts) && facts.folder && !facts.link;
  folder.close();
  std::string bytes;
  std::vector<JournalRecord> records;
  // A journal its writer still holds is a run under way, not one cut off:
  // it is never undone from outside.
  const platform::ReleasedRead read =
      real_folder ? platform::read_released_file(run_folder + kJournalName, &bytes) : platform::ReleasedRead::kFailed;
  if (read == platform::ReleasedRead::kHeld) {
    note("另一次安装正在进行，没有撤销：" + run_folder);
    return false;
  }
  if (read != platform::ReleasedRead::kRead || !parse_journal(bytes, &records) ||
      (!program_folder.empty() && !same_path(records.front().path, program_folder))) {
    note("未完成安装的记录无法读取，没有撤销：" + run_folder);
    return false;
  }
  Roots roots;
  roots.program = records.front().path;
  roots.database = records.front().aside;
  roots.program_real = canonical_path(platform::final_path_of(roots.program));
  roots.database_real = canonical_path(platform::final_path_of(roots.database));
  const std::vector<JournalRecord> steps = undo_order(records);
  if (steps.empty()) {  // complete: only its moved-aside files are left to go
    remove_folder_tree(run_folder);
    if (platform::folder_exists(run_folder_of(roots.database))) remove_folder_tree(run_folder_of(roots.database));
    return true;
  }
  note("上次安装没有完成，撤销它所做的更改：" + roots.program);
  int removed = 0, put_back = 0, left = 0;
  bool run_folders_gone = false;
  // Files the run made that could not be removed (in use: the uninstaller
  // undoing a run that replaced its own file), by path.
  std::vector<std::string> in_use;
  for (const JournalRecord& step : steps) {
    switch (step.kind) {
      case JournalRecord::Kind::kFileMade:
        if (!roots.holds(step.path)) break;
        if (!platform::file_exists(step.path)) break;
        if (remove_made_file(step.path, roots)) ++removed;
        else in_use.push_back(step.path);
        break;
      case JournalRecord::Kind::kKeptAside: {
        if (!roots.holds(step.path) || !roots.is_run_file(step.aside) || !platform::file_exists(step.aside)) break;
        if (platform::replace_file_in_one_step(step.aside, step.path)) {
          ++put_back;
          note("已放回原文件：" + step.path);
          break;
        }
        // A file in use where the old one goes: the running program's own
        // file, a copy of the same program; it stays, the old copy goes
        // with the run folder.
        bool running = false;
        for (size_t i = 0; i < in_use.size(); ++i)
          if (same_path(in_use[i], step.path)) {
            running = true;
            in_use.erase(in_use.begin() + static_cast<std::ptrdiff_t>(i));
            break;
          }
        if (running) {
          note("文件正在使用，保留本次安装放入的文件：" + step.path);
        } else {
          ++left;
          note("无法放回原文件：" + step.path + "（仍在 " + step.aside + "）");
        }
        break;
      }
      case JournalRecord::Kind::kFolderMade:
        for (const std::string& path : in_use) note("无法删除本次安装的文件：" + path);
        left += static_cast<int>(in_use.size());
        in_use.clear();
        // The files are back: the run folders go (unless a file could not
        // be put back: it is still in there, with the journal that names it).
        if (!run_folders_gone && left == 0) {
          remove_folder_tree(run_folder);
          if (platform::folder_exists(run_folder_of(roots.database))) remove_folder_tree(run_folder_of(roots.database));
          run_folders_gone = true;
        }
        if (roots.may_have_made(step.path)) remove_made_folder(step.path);
        break;
      default: break;
    }
  }
  for (const std::string& path : in_use) note("无法删除本次安装的文件：" + path);
  left += static_cast<int>(in_use.size());
  if (!run_folders_gone && left == 0) {
    remove_folder_tree(run_folder);
    if (platform::folder_exists(run_folder_of(roots.database))) remove_folder_tree(run_folder_of(roots.database));
  }
  note("已撤销：删除本次安装的文件 " + std::to_string(removed) + " 个，放回原文件 " + std::to_string(put_back) +
       " 个" + (left ? "，未能撤销 " + std::to_string(left) + " 个" : std::string()));
  return left == 0;
}

// An upgrade over an earlier installation: the files the earlier log names
// inside the earlier entry's folders that the new log does not (the new
// archives no longer carry them). One the shop has not changed is moved
// aside (it goes with the run, or comes back when the run is undone); a
// changed one stays, gets its record in the new log and is kept out of the
// entry's times, as a kept file. The new log is closed.
void drop_files_no_longer_carried(const std::string& program, const RunNote& note) {
  UninstallEntry earlier;
  std::vector<LogRecord> old_records, new_records;
  std::string why;
  if (!read_uninstall_entry(&earlier) ||
      read_log_records(uninstall_log_path(program), &old_records, &why) != LogReadResult::kRead ||
      read_log_records(new_uninstall_log_path(program), &new_records, &why) != LogReadResult::kRead)
    return;
  // The new log's paths by their comparison key, sorted (a sorted vector:
  // no tree code in the program for one lookup table).
  std::vector<std::string> carried;
  for (const LogRecord& r : new_records) carried.push_back(comparison_key(canonical_path(r.path)));
  std::sort(carried.begin(), carried.end());
  for (const LogRecord& r : old_records) {
    if (r.kind != kKindEntry || r.path.empty() || r.path.back() == '\\') continue;
    const bool inside = is_inside(r.path, earlier.program_folder) ||
                        (!earlier.database_folder.empty() && is_inside(r.path, earlier.database_folder));
    const std::string key = comparison_key(canonical_path(r.path));
    const auto at = std::lower_bound(carried.begin(), carried.end(), key);
    if (!inside || key.empty() || (at != carried.end() && *at == key)) continue;
    platform::FileEntry entry;
    platform::EntryFacts facts;
    if (!entry.open(r.path) || !entry.facts(&facts) || facts.folder) continue;
    entry.close();
    carried.insert(at, key);  // a path the old log names twice is handled once
    ExistingFile file;
    file.plain_file = !facts.link;
    file.last_write = facts.last_write;
    file.inside_earlier = true;
    if (changed_since_installed(file, earlier.file_times, [] { return false; })) {
      open_uninstall_log(program);
      uninstall_log::AddRecord({uninstall_log::RecordCount() + 1, r.path, kKindEntry});
      close_uninstall_log();
      add_kept_file(r.path);
      note(kept_file_line(r.path));
    } else if (g_run.move_aside(r.path)) {
      note("已删除新版本不再包含的文件：" + r.path);
    } else {
      note("无法删除新版本不再包含的文件：" + r.path);
    }
  }
}

}  // namespace

bool undo_unfinished_run(const std::string& program_folder, const RunNote& note) {
  if (program_folder.empty()) return true;
  return undo_journal(run_folder_of(program_folder), program_folder, note);
}

void prepare_run(const std::string& program_folder, const std::string& database_folder, const RunNote& note) {
  UninstallEntry earlier;
  if (read_uninstall_entry(&earlier) && !same_path(earlier.program_folder, program_folder))
    undo_unfinished_run(earlier.program_folder, note);
  undo_unfinished_run(program_folder, note);
  g_missing = missing_levels(program_folder);
  for (const std::string& level : missing_levels(database_folder)) {
    bool known = false;
    for (const std::string& m : g_missing) known = known || same_path(m, level);
    if (!known) g_missing.push_back(level);
  }
}

bool begin_run(const std::string& program_folder, const std::string& database_folder, uint32_t* os_error) {
  const bool begun = g_run.begin(program_folder, database_folder, g_missing, os_error);
  g_missing.clear();
  return begun;
}

platform::ExtractWatcher* run_watcher() { return g_run.active() ? &g_run : nullptr; }

RunEnd complete_run(const std::string& program_folder, const std::string& database_folder,
                    const ShortcutsMade& shortcuts, const RunNote& note, uint32_t* os_error) {
  close_uninstall_log();
  if (!g_run.active()) return write_uninstall_entry(program_folder, database_folder, shortcuts, os_error)
                                  ? RunEnd::kComplete
                                  : RunEnd::kEntryNotWritten;
  drop_files_no_longer_carried(program_folder, note);
  if (!g_run.put_log_in_place(os_error)) {
    note("无法用新的 uninstall.log 替换原有的记录");
    undo_run(note);
    return RunEnd::kUndone;
  }
  const bool entry_written = write_uninstall_entry(program_folder, database_folder, shortcuts, os_error);
  g_run.finish();
  return entry_written ? RunEnd::kComplete : RunEnd::kEntryNotWritten;
}

void undo_run(const RunNote& note) {
  close_uninstall_log();
  if (!g_run.active()) return;
  g_run.close_journal();
  undo_journal(run_folder_of(g_run.program()), g_run.program(), note);
}

}  // namespace install
