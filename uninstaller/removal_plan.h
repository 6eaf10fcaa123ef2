#pragma once
// Which records of uninstall.log the uninstaller acts on, and how, judged
// against the places the registry entry names (never against the log alone).
// Pure code: the plan is made on the text of the paths; links on disk are
// checked when each step is carried out.
#include <string>
#include <vector>

#include "install/log_records.h"
#include "install/uninstall_entry.h"

namespace uninstaller {

enum class StepKind {
  kFile,           // an unpacked file: removed unless changed since the setup
  kFolder,         // an unpacked folder: removed when empty
  kShortcut,       // a shortcut file the setup made: removed
  kGroupFolder,    // the program group folder: removed when empty
};

struct Step {
  StepKind kind;
  std::string path;  // canonical
  std::string root;  // canonical trusted folder the entry must really lie in
};

struct Plan {
  std::vector<Step> steps;           // in the order to carry them out
  std::vector<std::string> refused;  // log paths outside every trusted place, as written
};

// The log's records taken last to first: each kind-0 path that is one of the
// recorded shortcuts or lies inside the program group becomes a kShortcut;
// one inside the program or database folder a kFile, or a kFolder when it
// ends with a backslash; the kind-1 record that is the recorded group folder a
// kGroupFolder. Anything else is refused; an empty path (a failed
// extraction's closing record) is passed over; a path met twice is planned
// once. The program folder's own record, the uninstaller's file and the log
// plan nothing: the caller removes them, and the database and program folders
// when empty, last.
Plan plan_removal(const std::vector<install::LogRecord>& records, const install::UninstallEntry& entry);

}  // namespace uninstaller
