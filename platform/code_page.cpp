#include "platform/code_page.h"

#include <windows.h>

#include "platform/sync.h"

namespace platform {

namespace {
LeadBytes g_rule;  // filled once; GetACP is fixed for the life of the process
Once g_rule_once;
}  // namespace

const LeadBytes& system_lead_bytes() {
  // Built once even when two threads ask first.
  g_rule_once.call([] {
    g_rule = LeadBytes::from([acp = GetACP()](unsigned char c) { return IsDBCSLeadByteEx(acp, c) != FALSE; });
  });
  return g_rule;
}

}  // namespace platform
