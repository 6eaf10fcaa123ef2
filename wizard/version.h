#pragma once
// The setup's version, as its manifest's assemblyIdentity gives it
// (wizard/setup.manifest); the unattended log's first line names it.

namespace wizard {

constexpr const char kSetupVersion[] = "1.0.0.0";

}  // namespace wizard
