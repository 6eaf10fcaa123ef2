#include "wizard/wizard_events.h"

#include "wizard/control_ids.h"
#include "wizard/globals.h"
#include "wizard/navigation.h"

namespace wizard {

ui::Events wizard_events() {
  ui::Events events;
  events.created = WizardCreated;
  events.clicked = [](int id) {
    switch (id) {
      case ids::kNextButton: NextPressed(); break;
      case ids::kBackButton: BackPressed(); break;
      // Exit (按钮3) and the two browse buttons get their handlers with the
      // close guard and the folder pages.
      default: break;
    }
  };
  // can_be_closed: without a handler every close is allowed; the close guard
  // installs CloseRequested here. text_changed and entry_done likewise come
  // with the folder pages and the install worker.
  return events;
}

}  // namespace wizard
