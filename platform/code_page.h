#pragma once
// The system's ANSI code page, as the file calls of this process see it.
#include "platform/lead_bytes.h"

namespace platform {

// The double-byte rule of the code page Windows uses for this process's ANSI
// calls (IsDBCSLeadByteEx(GetACP(), c) for every byte), read once.
const LeadBytes& system_lead_bytes();

}  // namespace platform
