/*
 * Key scheduling permutes a 256-byte state with the key; each output byte then comes from swapping
 * two entries and indexing by their sum.
 */
#include "platform/rc4.h"

#include <cstdint>
#include <utility>

namespace platform {

std::string rc4_keystream(const std::string& key, size_t count) {
  if (key.empty()) return std::string();
  const size_t key_len = key.size() < 256 ? key.size() : 256;
  uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
  // Key scheduling.
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    // key[i % key_len] repeats a short key: a 5-byte key at i = 7 uses key[2].
    j = static_cast<uint8_t>(j + s[i] + static_cast<uint8_t>(key[i % key_len]));
    std::swap(s[i], s[j]);
  }
  // Output generation.
  std::string out(count, '\0');
  uint8_t i = 0;
  j = 0;
  for (size_t n = 0; n < count; ++n) {
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + s[i]);
    std::swap(s[i], s[j]);
    out[n] = static_cast<char>(s[static_cast<uint8_t>(s[i] + s[j])]);
  }
  return out;
}

}  // namespace platform
