#include "uninstaller/uninstall_run.h"

#include "install/components.h"
#include "install/install_log.h"
#include "install/install_run.h"
#include "install/log_records.h"
#include "install/one_at_a_time.h"
#include "install/path_rules.h"
#include "install/programs_in_use.h"
#include "install/real_paths.h"
#include "install/uninstall_entry.h"
#include "platform/file_entry.h"
#include "platform/files.h"
#include "platform/handoff.h"
#include "platform/text_log.h"
#include "platform/message_box.h"
#include "platform/os_error.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/text_log.h"
#include "uninstaller/exit_codes.h"
#include "uninstaller/options.h"
#include "uninstaller/remover.h"
#include "uninstaller/texts.h"

namespace uninstaller {

namespace {

// The copy waits for the first process to end, which happens once the user
// has read the closing text: however long that takes.
constexpr unsigned kFirstProcessWaitMs = 0xFFFFFFFFu;

// What the run knows once its checks have passed.
struct Checked {
  install::UninstallEntry entry;
  std::vector<install::LogRecord> records;
  std::string program_folder;  // canonical, no trailing backslash
};

class Run;
// The run whose log gets the platform's traced OS failures.
Run* g_traced_run = nullptr;

class Run {
 public:
  // Every failed OS call the platform traces lands in the log too, with its
  // call, path and error, among the lines of what it stopped (held back with
  // them until this process knows it writes the log).
  explicit Run(const Options& options) : options_(options) {
    g_traced_run = this;
    platform::set_os_failure_sink([](const std::string& line) { g_traced_run->note(line); });
  }
  ~Run() {
    platform::set_os_failure_sink(nullptr);
    g_traced_run = nullptr;
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The text log is made anew by whoever opens it first: the copy when the
  // work is handed to it (its first line names the run as the first
  // process's would), else the first process, which keeps its lines until it
  // knows. When a copy was started but gave no answer, the first process adds
  // its lines after the copy's (append_log_), never making the file anew, and
  // only if the copy no longer holds it open.
  void open_log() {
    if (options_.log_file.empty() || log_.is_open()) return;
    if (append_log_) {
      log_.open_to_append(options_.log_file);
    } else {
      log_.open(options_.log_file);
    }
    for (const std::string& line : pending_) log_.line(line);
    pending_.clear();
  }

  void note(const std::string& text) {
    if (log_.is_open()) log_.line(text);
    else if (!options_.log_file.empty()) pending_.push_back(text);
  }

  // Logs text and the exit code, shows text unless silent, and gives code back.
  int finish(int code, const std::string& text, unsigned icon) {
    open_log();
    note(text);
    note("退出代码 " + std::to_string(code));
    if (!options_.silent) platform::show_message_box(text.c_str(), kTitle, platform::kBoxOk | icon);
    return code;
  }

  // The checks both processes make before anything is touched: the registry
  // entry exists and names the folder the log lies in (by what the paths name,
  // real_paths.h: the uninstaller may be started by an 8.3 spelling), and the log reads
  // whole with the same program folder first. Returns 0 or the exit code.
  int check(const std::string& program_folder, Checked* out) {
    if (!install::read_uninstall_entry(&out->entry) ||
        !install::same_real_path(program_folder, out->entry.program_folder))
      return kExitNotInstalled;
    out->program_folder = install::canonical_path(out->entry.program_folder);
    const std::string log_path = install::uninstall_log_path(out->program_folder + "\\");
    std::string why;
    switch (install::read_log_records(log_path, &out->records, &why)) {
      case install::LogReadResult::kRead: break;
      case install::LogReadResult::kMissing: note(why); return kExitLogUnusable;
      case install::LogReadResult::kDamaged: note(why); return kExitLogUnusable;
    }
    if (!install::same_real_path(out->records.front().path, out->entry.program_folder)) {
      note("uninstall.log 的第一条记录不是安装目录：" + out->records.front().path);
      return kExitLogUnusable;
    }
    return 0;
  }

  int refuse(int code, const std::string& program_folder) {
    const std::string log_path = install::uninstall_log_path(install::canonical_path(program_folder) + "\\");
    if (code == kExitNotInstalled) return finish(code, kNotInstalled, platform::kBoxIconExclamation);
    const std::string text =
        platform::file_exists(log_path) ? log_damaged_text(log_path) : log_missing_text(log_path);
    return finish(code, text, platform::kBoxIconStop);
  }

  int first_process() {
    const std::string own = platform::own_program_path();
    const std::string own_folder = install::parent_path(install::canonical_path(own));
    note(start_line("OrvanePelmora 卸载程序开始：", own));
    // One setup or uninstaller at a time; the copy takes the claim over.
    if (!install::claim_installation()) return finish(kExitOtherRunning, kOtherRunning, platform::kBoxIconExclamation);
    Checked checked;
    if (const int code = check(own_folder, &checked)) return refuse(code, own_folder);
    if (!options_.silent &&
        platform::show_message_box(kQuestion, kTitle,
                                   platform::kBoxYesNo | platform::kBoxIconQuestion | platform::kBoxDefaultSecond) !=
            platform::kAnswerYes) {
      open_log();
      note("用户取消了卸载，没有删除任何文件");
      note("退出代码 " + std::to_string(kExitCancelled));
      return kExitCancelled;
    }
    if (!programs_closed(checked.entry)) {
      // The box has said it (or, under /S, the log does): no second box.
      open_log();
      note(kProgramsStillRunning);
      note("退出代码 " + std::to_string(kExitProgramsRunning));
      return kExitProgramsRunning;
    }
    // The copy runs from a folder this process has just made, which only
    // administrators may write into.
    const std::string folder = platform::create_private_folder(platform::get_special_folder(platform::kFolderTemporary));
    const std::string copy = folder + install::kUninstallerFile;
    platform::Handoff handoff;
    uintptr_t answer = 0, waiter = 0;
    if (folder.empty() || !platform::copy_new_file(own, copy) || !handoff.prepare(&answer, &waiter)) {
      if (!folder.empty()) platform::delete_directory(folder);
      return finish(kExitCannotStart, kCannotStart, platform::kBoxIconStop);
    }
    // The copy runs in its own folder, so the program folder is not its
    // current folder (as it is this process's after a double-click).
    if (!handoff.start("\"" + copy + "\"" + handoff_arguments(options_, answer, waiter), folder)) {
      platform::delete_directory(folder);
      return finish(kExitCannotStart, kCannotStart, platform::kBoxIconStop);
    }
    int32_t code = kExitSomeNotRemoved;
    std::string text;
    if (!handoff.wait_for_answer(&code, &text)) {
      // The copy ended (or was ended) without its answer: it may have removed
      // anything up to the entry. Its log lines stay; this process adds its own.
      append_log_ = true;
      note("临时副本 " + copy + " 已启动，但没有报告结果就结束了");
      return finish(kExitSomeNotRemoved, kCopyGaveNoAnswer, platform::kBoxIconStop);
    }
    // The copy has logged the outcome; show it.
    if (!options_.silent)
      platform::show_message_box(text.c_str(), kTitle,
                                 platform::kBoxOk | (code == kExitRemoved ? platform::kBoxIconInformation
                                                                         : platform::kBoxIconExclamation));
    return code;
  }

  int copy_process() {
    open_log();
    Checked checked;
    install::UninstallEntry entry;
    const std::string program_folder =
        install::read_uninstall_entry(&entry) ? install::canonical_path(entry.program_folder) : "";
    note(start_line("OrvanePelmora 卸载程序开始：",
                    (program_folder.empty() ? std::string("?") : program_folder + "\\") + install::kUninstallerFile));
    note("临时副本：" + platform::own_program_path());
    // The first process holds the claim while it waits for the answer; the
    // copy holds it too, for the removals after the first has ended.
    if (!install::join_installation_claim()) {
      note(kOtherRunning);
      note("退出代码 " + std::to_string(kExitOtherRunning));
      platform::send_handoff_answer(options_.answer_handle, kExitOtherRunning, kOtherRunning);
      platform::wait_for_first_process(options_.waiter_handle, kFirstProcessWaitMs);
      forget_self();
      return kExitOtherRunning;
    }
    // A setup cut off in the middle of its run is undone first: the
    // installation is then the one its log and entry name.
    if (!program_folder.empty())
      install::undo_unfinished_run(program_folder + "\\", [this](const std::string& text) { note(text); });
    if (const int code = check(program_folder, &checked)) {
      note("退出代码 " + std::to_string(code));
      platform::send_handoff_answer(options_.answer_handle, code,
                                    code == kExitNotInstalled ? std::string(kNotInstalled)
                                                              : log_damaged_text(program_folder + "\\uninstall.log"));
      platform::wait_for_first_process(options_.waiter_handle, kFirstProcessWaitMs);
      forget_self();
      return code;
    }
    const Note noted = [this](const std::string& text) { note(text); };
    unregister_components(checked.program_folder);
    Outcome outcome;
    carry_out(plan_removal(checked.records, checked.entry), checked.entry.file_times, &outcome, noted);
    // All of this before the answer, so that the code and the closing text
    // are true: the entry goes only once the uninstaller, the log and the
    // program folder are gone or left to Windows' next start.
    const bool complete = outcome.failed.empty() && remove_own_traces(checked, &outcome, noted);
    const int code = complete ? kExitRemoved : kExitSomeNotRemoved;
    note(closing_text(outcome));
    platform::send_handoff_answer(options_.answer_handle, code, closing_text(outcome));
    // The uninstaller in the program folder is the first process: its file
    // can go only once it has ended; else Windows removes it at its next start.
    const bool first_ended = platform::wait_for_first_process(options_.waiter_handle, kFirstProcessWaitMs);
    if (complete && first_ended) {
      // What was left to the next start goes now when it can.
      Outcome last;
      const std::string own_file = checked.program_folder + "\\" + install::kUninstallerFile;
      if (!parked_.empty()) platform::delete_file(parked_);
      if (platform::file_exists(own_file) && !remove_own_file(own_file, &last, noted))
        note("将在 Windows 下次启动时删除：" + own_file);
      if (platform::file_exists(checked.program_folder))
        remove_folder_if_empty(checked.entry.program_folder, &last, noted);
    }
    // The log's last line, as in every run: the code the first process returned.
    note("退出代码 " + std::to_string(code));
    forget_self();
    return code;
  }

 private:
  // prefix, the program and its options as the user gave them.
  std::string start_line(const char* prefix, const std::string& program) const {
    std::string line = prefix + program;
    if (options_.silent) line += " /S";
    if (!options_.log_file.empty()) line += " /LOG=" + options_.log_file;
    return line;
  }

  // No program may run from the installation's folders while they are
  // emptied (this process itself, in the program folder, is left out). The
  // box names them and Retry looks again; under /S, or on Cancel, the log
  // names them and the run ends. True when none runs.
  bool programs_closed(const install::UninstallEntry& entry) {
    for (;;) {
      const std::vector<std::string> running = install::programs_in_folders(entry.program_folder, entry.database_folder);
      if (running.empty()) return true;
      for (const std::string& program : running) note(install::program_running_line(program));
      if (options_.silent ||
          platform::show_message_box(install::programs_running_text(running).c_str(), kTitle,
                                     platform::kBoxRetryCancel | platform::kBoxIconExclamation) != platform::kAnswerRetry)
        return false;
    }
  }

  void unregister_components(const std::string& program_folder) {
    const std::string system = platform::system_folder();
    if (system.empty()) return;  // never a bare regsvr32 found who knows where
    for (int i = 3; i >= 0; --i) {
      const std::string component = program_folder + "\\" + install::kComponentFiles[i];
      if (!platform::file_exists(component)) continue;
      // The system folder as its current folder, ended at the child time limit.
      platform::run_child(install::unregistration_command(system, component), system);
      note("已注销组件：" + component);
    }
  }

  // After a complete removal, before the answer: the database folder when
  // empty; the uninstaller, still the first process's running file, moved
  // into this copy's private folder (which goes at Windows' next start) or,
  // where it cannot be moved, its path left to that start; the log now (the
  // records are read) or at that start; the program folder now, or at that
  // start when only the first process keeps it; then the registry entry.
  // True when all of that is done; else what stays is added to
  // outcome->failed, the entry is kept, and running the uninstaller again
  // finishes the job.
  bool remove_own_traces(const Checked& checked, Outcome* outcome, const Note& noted) {
    remove_folder_if_empty(checked.entry.database_folder, outcome, noted);
    auto left = [&](const std::string& path) {
      outcome->failed.push_back(path + " (" + std::to_string(platform::last_os_error()) + ")");
      note("无法删除，也无法安排在 Windows 下次启动时删除：" + path);
      return false;
    };
    const std::string own_file = checked.program_folder + "\\" + install::kUninstallerFile;
    if (platform::file_exists(own_file)) {
      // A name no file of this folder has: the folder was made for this copy.
      const std::string parked = install::parent_path(install::canonical_path(platform::own_program_path())) +
                                 "\\Orvane_Uninstall.first";
      if (platform::move_file_on_volume(own_file, parked)) {
        parked_ = parked;
        platform::delete_at_reboot(parked);
        note("已移出安装目录：" + own_file);
      } else if (platform::delete_at_reboot(own_file)) {
        note("将在 Windows 下次启动时删除：" + own_file);
      } else {
        return left(own_file);
      }
    }
    const std::string log_path = install::uninstall_log_path(checked.program_folder + "\\");
    Outcome scratch;
    if (!remove_own_file(log_path, &scratch, noted)) {
      if (!platform::delete_at_reboot(log_path)) {
        // The uninstaller goes back beside its log, for the second run.
        if (!parked_.empty() && platform::move_file_on_volume(parked_, own_file)) parked_.clear();
        return left(log_path);
      }
      note("将在 Windows 下次启动时删除：" + log_path);
    }
    scratch = Outcome{};
    if (!remove_folder_if_empty(checked.entry.program_folder, &scratch, noted) &&
        (scratch.left_folders.empty() || platform::file_exists(own_file))) {
      // Not gone, and not only because it holds kept files: the first
      // process's current folder (a double-click), or the uninstaller left to
      // the next start.
      if (!platform::delete_at_reboot(checked.program_folder)) return left(checked.program_folder);
      note("将在 Windows 下次启动时删除（届时若已为空）：" + checked.program_folder);
    }
    if (!install::remove_uninstall_entry()) {
      outcome->failed.push_back(std::string("HKLM\\") + install::kUninstallKey);
      note(std::string("无法删除已安装程序列表中的记录 HKLM\\") + install::kUninstallKey);
      return false;
    }
    note("已删除已安装程序列表中的记录");
    return true;
  }

  // The copy and its folder go at the next start of Windows.
  void forget_self() {
    const std::string own = platform::own_program_path();
    log_.close();
    platform::delete_at_reboot(own);
    platform::delete_at_reboot(install::parent_path(install::canonical_path(own)));
  }

  Options options_;
  bool append_log_ = false;  // the copy wrote the log: add to it, never make it anew
  std::string parked_;       // the first process's file, moved beside the copy
  platform::TextLog log_;
  std::vector<std::string> pending_;
};

}  // namespace

int run_uninstaller(const std::vector<std::string>& args) {
  Options options;
  if (!parse_options(args, &options)) {
    bool silent = false;
    for (const std::string& a : args) silent = silent || a == "/S" || a == "/s" || a == "-S" || a == "-s";
    if (!silent) platform::show_message_box(kBadCommandLine, kTitle, platform::kBoxOk | platform::kBoxIconStop);
    return kExitBadCommandLine;
  }
  // The log of an elevated run is written where no other user can redirect
  // it: the file is opened and checked now, refused before anything is
  // touched (a file made for the check is removed again), the reason in the
  // message box.
  if (const std::string refusal = platform::log_file_problem(options.log_file);
      !options.log_file.empty() && !refusal.empty()) {
    if (!options.silent)
      platform::show_message_box((refusal + "：/LOG=" + options.log_file).c_str(), kTitle,
                                 platform::kBoxOk | platform::kBoxIconStop);
    return kExitBadCommandLine;
  }
  Run run(options);
  return options.handed_off ? run.copy_process() : run.first_process();
}

}  // namespace uninstaller
