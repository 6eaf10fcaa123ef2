#include "install/one_at_a_time.h"

#include "platform/single_instance.h"

namespace install {

const char kClaimMutex[] = "Global\\OrvanePelmoraSetup-4ed8a63e-d9c9-4d46-b141-64a90f03b142";
const char kClaimNamespace[] = "OrvanePelmoraSetup-4ed8a63e-d9c9-4d46-b141-64a90f03b142";

namespace {

platform::SingleInstanceNames claim_names() { return {kClaimNamespace, "Setup", kClaimMutex}; }

}  // namespace

bool claim_installation() { return platform::claim_single_instance(claim_names()); }

bool join_installation_claim() { return platform::join_single_instance(claim_names()); }

}  // namespace install
