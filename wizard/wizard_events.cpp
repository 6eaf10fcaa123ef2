#include "wizard/wizard_events.h"

#include "wizard/control_ids.h"
#include "wizard/folder_pages.h"
#include "wizard/globals.h"
#include "wizard/install_pages.h"
#include "wizard/navigation.h"
#include "wizard/setup_check.h"

namespace wizard {

platform::ui::Events wizard_events() {
  platform::ui::Events events;
  events.created = WizardCreated;
  events.clicked = [](int id) {
    switch (id) {
      case ids::kNextButton: NextPressed(); break;
      case ids::kBackButton: BackPressed(); break;
      case ids::kProgramBrowseButton: BrowseProgramFolder(); break;
      case ids::kDatabaseBrowseButton: BrowseDatabaseFolder(); break;
      case ids::kExitButton: ExitPressed(); break;
      default: break;
    }
  };
  events.text_changed = [](int id) {
    switch (id) {
      case ids::kProgramFolderEdit: ProgramFolderEdited(); break;
      case ids::kDatabaseFolderEdit: DatabaseFolderEdited(); break;
      default: break;
    }
  };
  // The start-up check's notice brings its result (a damaged file ends the
  // program); the install worker's finished notice makes Next on page 5
  // available.
  events.notice = [](int code) {
    if (code == kSetupCheckNotice) {
      TakeSetupCheckResult();
    } else if (code == kWindowUpNotice) {
      SetupCheckMayGo();
    } else {
      WorkerNotice(code);
    }
  };
  // Closing is refused while the installation is under way (pages 5 and 6).
  events.can_be_closed = CloseRequested;
  return events;
}

}  // namespace wizard
