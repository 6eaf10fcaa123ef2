#pragma once
// RC4 key stream. Windows CNG under Wine has no RC4, and the work folder's
// name needs only the first few bytes of it, so it is written here (pure code,
// checked against the published RFC 6229 vectors).
#include <cstddef>
#include <string>

namespace platform {

// The first `count` bytes of the RC4 key stream for key (1 to 256 bytes; only
// the first 256 count). Empty when key is empty.
std::string rc4_keystream(const std::string& key, size_t count);

}  // namespace platform
