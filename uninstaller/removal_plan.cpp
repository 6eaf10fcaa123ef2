/*
 * Turns the log's records into the uninstaller's steps by checking each path against the shortcuts
 * and folders the registry entry records. Records are walked last to first, so things made later,
 * such as files inside a folder, come before the folder that holds them. Each planned path is
 * canonical, its root is the trusted folder it must lie in, and a path matching no recorded place
 * goes to refused as written.
 */
#include "uninstaller/removal_plan.h"

#include <set>

#include "install/install_log.h"
#include "install/path_rules.h"
#include "platform/lead_bytes.h"

namespace uninstaller {

namespace {

// Whether the text ends with a separator that is a character of its own, by
// the system's double-byte rule, as Windows and path_rules split the path.
bool ends_with_separator(const std::string& text) {
  const platform::LeadBytes& rule = platform::gbk_lead_bytes();
  bool last_is_separator = false;
  // Steps one character at a time so that a 0x5C second byte of a double-byte character is not
  // taken for a backslash. "a\\b\\" gives true, "a\\b" gives false, and an empty text gives false.
  for (size_t i = 0; i < text.size(); i += rule.char_length(text, i))
    last_is_separator = rule.char_length(text, i) == 1 && (text[i] == '\\' || text[i] == '/');
  return last_is_separator;
}

}  // namespace

Plan plan_removal(const std::vector<install::LogRecord>& records, const install::UninstallEntry& entry) {
  using install::canonical_path;
  using install::is_inside;
  using install::same_path;
  Plan plan;
  // Comparison keys of canonical paths, so one path written in two forms is planned once; the
  // first one met, the later record, fixes its kind and root.
  std::set<std::string> planned;
  const std::string program = canonical_path(entry.program_folder);
  const std::string database = canonical_path(entry.database_folder);
  const install::ShortcutsMade& links = entry.shortcuts;
  auto add = [&](StepKind kind, const std::string& path, const std::string& root) {
    const std::string canonical = canonical_path(path);
    if (planned.insert(install::comparison_key(canonical)).second) plan.steps.push_back({kind, canonical, root});
  };
  // The uninstaller and the log go last, by the caller.
  const std::string own_file = program + "\\" + install::kUninstallerFile;
  const std::string log_file = program + "\\uninstall.log";
  for (auto r = records.rbegin(); r != records.rend(); ++r) {
    const std::string& path = r->path;
    if (r->kind == install::kKindProgramFolder || path.empty()) continue;
    // These checks run only when the program folder is known; otherwise both names would start
    // with a bare backslash.
    if (!program.empty() && (same_path(path, own_file) || same_path(path, log_file))) continue;
    if (r->kind == install::kKindGroupFolder) {
      // A group-folder record is acted on only when it is the recorded group, and it is rooted in
      // that group's parent folder.
      if (!links.group_folder.empty() && same_path(path, links.group_folder))
        add(StepKind::kGroupFolder, path, install::parent_path(canonical_path(links.group_folder)));
      else
        plan.refused.push_back(path);
      continue;
    }
    // The order of these tests chooses the root. A recorded shortcut is rooted in its own parent
    // folder, then a path inside the group is rooted in the group, then the program folder is
    // tried before the database folder.
    if ((!links.desktop_link.empty() && same_path(path, links.desktop_link)) ||
        (!links.programs_link.empty() && same_path(path, links.programs_link))) {
      add(StepKind::kShortcut, path, install::parent_path(canonical_path(path)));
    } else if (!links.group_folder.empty() && is_inside(path, links.group_folder)) {
      add(StepKind::kShortcut, path, canonical_path(links.group_folder));
    } else if (!program.empty() && is_inside(path, program)) {
      add(ends_with_separator(path) ? StepKind::kFolder : StepKind::kFile, path, program);
    } else if (!database.empty() && is_inside(path, database)) {
      add(ends_with_separator(path) ? StepKind::kFolder : StepKind::kFile, path, database);
    } else {
      plan.refused.push_back(path);
    }
  }
  return plan;
}

}  // namespace uninstaller
