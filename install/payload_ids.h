#pragma once
// The ids of the three payloads in the overlay's header
// (install/payload_overlay.h), in the order the setup carries them.
#include <cstdint>

namespace install {

constexpr uint32_t kProgramArchiveId = 1;
constexpr uint32_t kDatabaseArchiveId = 2;
constexpr uint32_t kDriverPackageId = 3;

}  // namespace install
