#pragma once
// Routes the toolkit's events of the wizard window to their handlers.
#include "platform/ui/toolkit.h"

namespace wizard {

// The handler set installed by StartUp.
platform::ui::Events wizard_events();

}  // namespace wizard
