/*
 * Both functions build the same names, so the setup, the uninstaller and its copy all meet at one
 * mutex.
 */
#include "install/one_at_a_time.h"

#include "platform/single_instance.h"

namespace install {

namespace {

platform::SingleInstanceNames claim_names() { return {kClaimNamespace, "Setup", kClaimMutex}; }

}  // namespace

bool claim_installation() { return platform::claim_single_instance(claim_names()); }

bool join_installation_claim() { return platform::join_single_instance(claim_names()); }

}  // namespace install
