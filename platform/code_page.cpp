#include "platform/code_page.h"

#include <windows.h>

namespace platform {

const LeadBytes& system_lead_bytes() {
  // GetACP is fixed for the life of the process; a function-local static is
  // built once even when two threads ask first.
  static const LeadBytes rule =
      LeadBytes::from([acp = GetACP()](unsigned char c) { return IsDBCSLeadByteEx(acp, c) != FALSE; });
  return rule;
}

}  // namespace platform
