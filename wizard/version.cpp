#include "wizard/version.h"

namespace wizard {

// SETUP_VERSION comes from wizard/CMakeLists.txt.
const char kSetupVersion[] = SETUP_VERSION;

}  // namespace wizard
