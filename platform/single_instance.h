#pragma once
// One copy of a program at a time, machine-wide, through a named mutex.
#include <string>

namespace platform {

// Creates the named mutex `name` (a "Global\..." name spans every session)
// and keeps it for the rest of the process; the system drops it when the
// process ends, however it ends. True when this process is the first holder;
// false when the name already exists, and also when it exists but cannot be
// opened (another account's copy, or a squatter: either way another holder,
// and refusing is the side that touches nothing) or cannot be made at all.
// Call once, before the program changes anything.
bool claim_single_instance(const std::string& name);

}  // namespace platform
