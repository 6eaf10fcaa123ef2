/*
 * Reads the setup's command line into the global g_command_line and applies it to the wizard.
 * handle_command_line returns an exit code when the run should stop there (bad options, a refused
 * log file, help) and -1 when setup goes on. apply_presets writes preset folders and shortcut
 * choices into a WindowSpec's controls. show_preset_free_space calls the folder-edit handlers for
 * the folders that were preset.
 */
#include "wizard/command_line.h"

#include "platform/lead_bytes.h"
#include "platform/command_line.h"
#include "platform/text_log.h"
#include "platform/process.h"
#include "wizard/control_ids.h"
#include "wizard/exit_codes.h"
#include "wizard/folder_pages.h"
#include "wizard/layout.h"
#include "wizard/unattended.h"

namespace wizard {

SetupOptions g_command_line;

namespace {

constexpr int kMbIconInformation = 64;

// The text after the program's name, as given.
std::string after_program_name(const std::string& line) {
  size_t i = 0;
  if (!line.empty() && line[0] == '"') {
    i = line.find('"', 1);
    i = i == std::string::npos ? line.size() : i + 1;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

platform::ui::ControlSpec* find_control(platform::ui::WindowSpec* spec, int id) {
  for (platform::ui::ControlSpec& c : spec->controls)
    if (c.id == id) return &c;
  // Null when no control has id, which callers treat as nothing to set.
  return nullptr;
}

void set_checked(platform::ui::WindowSpec* spec, int id, bool checked) {
  platform::ui::ControlSpec* c = find_control(spec, id);
  // Only the kChecked bit changes; other flags are kept.
  if (c) c->flags = checked ? (c->flags | platform::ui::kChecked) : (c->flags & ~platform::ui::kChecked);
}

}  // namespace

bool arguments_ask_for_silence(const std::vector<std::string>& args) {
  for (const std::string& arg : args)
    if (arg.size() == 2 && (arg[0] == '/' || arg[0] == '-') && (arg[1] == 'S' || arg[1] == 's')) return true;
  return false;
}

bool command_line_asks_for_silence() {
  return arguments_ask_for_silence(platform::option_arguments(platform::program_command_line(), platform::gbk_lead_bytes()));
}

int handle_command_line(std::string* arguments) {
  const std::string line = platform::program_command_line();
  *arguments = after_program_name(line);
  const std::vector<std::string> args = platform::option_arguments(line, platform::gbk_lead_bytes());
  std::string problem;
  if (!parse_setup_options(args, &g_command_line, &problem)) {
    // Silence is read from the raw arguments because parsing failed, so g_command_line.silent
    // cannot be trusted here.
    if (!arguments_ask_for_silence(args))
      platform::ui::message_box(problem + "\r\n\r\n" + kHelpText, platform::ui::kMbIconHand, kWindowTitle);
    return kExitBadCommandLine;
  }
  // The log of an elevated run is written where no other user can redirect
  // it: the file is opened and checked now, refused before anything is
  // touched (a file made for the check is removed again), the reason in the
  // message box.
  if (const std::string refusal = platform::log_file_problem(g_command_line.log_file);
      !g_command_line.log_file.empty() && !refusal.empty()) {
    if (!g_command_line.silent)
      platform::ui::message_box(refusal + "：/LOG=" + g_command_line.log_file, platform::ui::kMbIconHand, kWindowTitle);
    return kExitBadCommandLine;
  }
  // Help ends the run with kExitInstalled, writing the help to the log instead of a box when
  // silent.
  if (g_command_line.help) {
    if (g_command_line.silent) {
      log_help(g_command_line);
    } else {
      platform::ui::message_box(kHelpText, kMbIconInformation, kWindowTitle);
    }
    return kExitInstalled;
  }
  // -1 tells the caller that setup continues.
  return -1;
}

void apply_presets(const SetupOptions& options, platform::ui::WindowSpec* spec) {
  if (!options.program_folder.empty())
    if (platform::ui::ControlSpec* box = find_control(spec, ids::kProgramFolderEdit)) box->text = options.program_folder;
  if (!options.database_folder.empty())
    if (platform::ui::ControlSpec* box = find_control(spec, ids::kDatabaseFolderEdit)) box->text = options.database_folder;
  // Shortcut boxes are only touched when the command line gave shortcuts; otherwise the spec's own
  // defaults stay.
  if (options.shortcuts_given) {
    set_checked(spec, ids::kDesktopShortcutCheck, options.shortcuts.desktop);
    set_checked(spec, ids::kProgramsMenuCheck, options.shortcuts.programs_menu);
    set_checked(spec, ids::kStartMenuCheck, options.shortcuts.start_menu);
  }
}

void show_preset_free_space(const SetupOptions& options) {
  // Runs only for folders preset on the command line; the others are left as they are.
  if (!options.program_folder.empty()) ProgramFolderEdited();
  if (!options.database_folder.empty()) DatabaseFolderEdited();
}

}  // namespace wizard
