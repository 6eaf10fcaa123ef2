#include "platform/message_box.h"

#include <windows.h>

namespace platform {

int show_message_box(const char* text, const char* title, unsigned flags) {
  return MessageBoxA(nullptr, text, title, flags | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace platform
