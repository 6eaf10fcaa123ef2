#pragma once
// The wizard window as designed: every control with its kind, parent, page,
// position, size, initial text and settings.
#include "platform/ui/toolkit.h"

namespace wizard {

// Title of the wizard window (its task-bar button).
extern const char kWindowTitle[];

// The description table the toolkit builds the window from. Parents come
// before their children; siblings are listed front to back.
platform::ui::WindowSpec wizard_window_spec();

}  // namespace wizard
