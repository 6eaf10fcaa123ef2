#pragma once
// The setup's version: the project's version (CMake's PROJECT_VERSION), as
// the version resource shows it; the log's first line names it.

namespace wizard {

extern const char kSetupVersion[];

}  // namespace wizard
