#pragma once
// One setup or uninstaller at a time on the machine: two of them would
// interleave their records in one uninstall log, race on the same folders, or
// remove what the other has just put in. The setup and the uninstaller take
// the same claim (platform/single_instance.h); whichever comes second says so
// and ends, touching nothing.
//
// The claim is the mutex "Setup" in the private namespace kClaimNamespace,
// whose boundary is the Administrators group: both programs run elevated, and
// no standard user can make that name first to keep them from starting. It is
// machine-wide, so copies in other sessions see it too. Where the namespace
// cannot be entered (Wine has none; a copy run without elevation) the
// mutex kClaimMutex in the Global\ namespace decides, and the elevated
// holder holds it as well. The GUID keeps both apart from any other
// program's names.

namespace install {

inline constexpr char kClaimMutex[] = "Global\\OrvanePelmoraSetup-4ed8a63e-d9c9-4d46-b141-64a90f03b142";
inline constexpr char kClaimNamespace[] = "OrvanePelmoraSetup-4ed8a63e-d9c9-4d46-b141-64a90f03b142";

// Takes the claim for the rest of the process. True when neither a setup nor
// an uninstaller holds it; false otherwise (the caller reports it and ends).
bool claim_installation();

// For the uninstaller's temporary copy, started by the uninstaller that holds
// the claim: holds it as well, so that it lasts until the copy has finished
// its work even after the first process has ended. False when it cannot.
bool join_installation_claim();

}  // namespace install
