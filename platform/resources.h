#pragma once
// Read-only access to RCDATA resources of the running program's .exe.
#include <cstdint>
#include <string>

namespace platform {

struct ResourceBytes {
  const uint8_t* data = nullptr;  // inside the mapped image; valid for the whole run
  uint32_t size = 0;              // exact length in bytes
};

// The RCDATA resource with numeric id in the running program's .exe, found
// with FindResourceA/SizeofResource/LoadResource/LockResource: a pointer into
// the loaded image and its exact length, nothing copied. {nullptr, 0} when
// there is no such resource.
ResourceBytes find_rcdata(unsigned id);

}  // namespace platform
