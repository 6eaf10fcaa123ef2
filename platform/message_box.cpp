/*
 * Shows an ownerless, task-modal, foreground message box for GBK texts.
 */
#include "platform/message_box.h"

#include <windows.h>

#include "platform/wide_text.h"

namespace platform {

int show_message_box(const char* text, const char* title, unsigned flags) {
  // A null text shows as empty text; a null title is passed on as null.
  return MessageBoxW(nullptr, wide_text(text ? text : "").c_str(), title ? wide_text(title).c_str() : nullptr,
                     flags | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace platform
