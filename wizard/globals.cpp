#include "wizard/globals.h"

#include "platform/step_times.h"
#include "platform/ui/toolkit.h"
#include "wizard/command_line.h"
#include "wizard/installation.h"
#include "wizard/layout.h"
#include "wizard/navigation.h"
#include "wizard/setup_check.h"
#include "wizard/wizard_events.h"
#include "wizard/work_folder.h"

namespace wizard {

std::string WorkFolderKey;
std::string WorkFolder;
bool WorkFolderCreated = false;
std::atomic<int32_t> CurrentPage{0};
std::string AppFolder;
std::string DataFolder;
intptr_t WorkerThreadHandle = 0;

void ReleaseGlobals() {
  // shrink_to_fit after clear() hands the storage back, as releasing does.
  for (std::string* text : {&WorkFolderKey, &WorkFolder, &AppFolder, &DataFolder}) {
    text->clear();
    text->shrink_to_fit();
  }
}

namespace {

// The pages' presets: the command line's, but the folders of an installation
// already on the machine instead of /D= and /DATA= (page 4 refuses others).
SetupOptions page_presets() {
  SetupOptions presets = g_command_line;
  if (Installed().found) {
    presets.program_folder = Installed().program_folder;
    presets.database_folder = Installed().database_folder;
  }
  return presets;
}

}  // namespace

int StartUp() {
  WorkFolderKey = kWorkFolderKey;
  // Seeding, the temporary folder, the drawn number and the digest chain
  // (steps 2 to 9) live in derive_work_folder.
  WorkFolder = derive_work_folder();
  platform::mark_step("work_folder");
  platform::ui::enable_visual_style(1);
  platform::ui::set_events(wizard_events());
  platform::ui::WindowSpec spec = wizard_window_spec();
  apply_presets(page_presets(), &spec);
  platform::ui::show_window_modal(spec);
  return 0;
}

void WizardCreated() {
  show_preset_free_space(page_presets());
  CurrentPage = 0;
  // flag1 is CurrentPage, 0, so this is a step back from page 0, floored
  // there: page 0 is entered.
  GoToPage(CurrentPage, kFollowDirection);
  // The start-up check reads the payloads once the window is shown and
  // painted: this notice comes after the first paint.
  platform::ui::post_notice(kWindowUpNotice);
  // A check that ran without a thread of its own (none could be started)
  // ended before the toolkit existed and posted its notice to nobody: its
  // result is taken here.
  TakeSetupCheckResult();
}

}  // namespace wizard
