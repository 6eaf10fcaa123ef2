#include "install/payload_overlay.h"

#include <cstring>

namespace install {

namespace {

void put32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

size_t overlay_header_size(size_t count) { return kOverlayFixedSize + count * kOverlayEntrySize; }

std::string encode_overlay_header(std::vector<OverlayEntry>* entries) {
  if (entries->empty() || entries->size() > kMaxOverlayEntries) return std::string();
  std::vector<OverlayEntry> laid = *entries;
  uint64_t at = overlay_header_size(laid.size());
  for (OverlayEntry& entry : laid) {
    entry.offset = static_cast<uint32_t>(at);
    at += entry.length;
    if (at > UINT32_MAX) return std::string();
  }
  std::string out(kOverlayMagic, sizeof kOverlayMagic);
  put32(&out, kOverlayVersion);
  put32(&out, static_cast<uint32_t>(laid.size()));
  for (const OverlayEntry& entry : laid) {
    put32(&out, entry.id);
    put32(&out, entry.offset);
    put32(&out, entry.length);
    put32(&out, entry.crc32);
  }
  *entries = laid;
  return out;
}

bool parse_overlay_header(const uint8_t* data, size_t size, uint64_t overlay_size, std::vector<OverlayEntry>* entries) {
  entries->clear();
  if (!data || size < kOverlayFixedSize || overlay_size < size) return false;
  if (std::memcmp(data, kOverlayMagic, sizeof kOverlayMagic) != 0) return false;
  if (get32(data + 8) != kOverlayVersion) return false;
  const uint32_t count = get32(data + 12);
  if (count == 0 || count > kMaxOverlayEntries) return false;
  const size_t header = overlay_header_size(count);
  if (size < header) return false;
  std::vector<OverlayEntry> parsed;
  uint64_t next = header;  // where the next payload must start
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = data + kOverlayFixedSize + i * kOverlayEntrySize;
    OverlayEntry entry;
    entry.id = get32(p);
    entry.offset = get32(p + 4);
    entry.length = get32(p + 8);
    entry.crc32 = get32(p + 12);
    if (entry.offset != next) return false;
    next = static_cast<uint64_t>(entry.offset) + entry.length;  // 64-bit: cannot wrap
    if (next > UINT32_MAX || next > overlay_size) return false;
    parsed.push_back(entry);
  }
  *entries = parsed;
  return true;
}

}  // namespace install
