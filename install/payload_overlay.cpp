/*
 * Writes and reads the overlay header: magic, version, entry count, one record of seven
 * little-endian 32-bit fields per payload, then a CRC-32 over all of it. encode_overlay_header
 * gives each payload its offset so that the payloads follow the header back to back;
 * parse_overlay_header accepts only a header laid out that way that fits inside the overlay.
 */
#include "install/payload_overlay.h"

#include <zlib.h>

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

uint32_t crc_of(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

}  // namespace

size_t overlay_header_size(size_t count) { return kOverlayFixedSize + count * kOverlayEntrySize + kOverlayCheckSize; }

std::string encode_overlay_header(std::vector<OverlayEntry>* entries) {
  if (entries->empty() || entries->size() > kMaxOverlayEntries) return std::string();
  std::vector<OverlayEntry> laid = *entries;
  // Offsets count from the overlay's start: for payloads of 100, 200 and 50 bytes they become H,
  // H+100 and H+300, H being the header size, and at ends at H+350; a total past UINT32_MAX
  // refuses the whole header.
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
    put32(&out, entry.carriage);
    put32(&out, entry.written_length);
    put32(&out, entry.listed_length);
  }
  put32(&out, crc_of(reinterpret_cast<const uint8_t*>(out.data()), out.size()));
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
  // The checksum covers the magic, version, count and every entry record, so a changed byte in any
  // of them rejects the header before an entry is trusted.
  if (get32(data + header - kOverlayCheckSize) != crc_of(data, header - kOverlayCheckSize)) return false;
  std::vector<OverlayEntry> parsed;
  uint64_t next = header;  // where the next payload must start
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = data + kOverlayFixedSize + i * kOverlayEntrySize;
    OverlayEntry entry;
    entry.id = get32(p);
    entry.offset = get32(p + 4);
    entry.length = get32(p + 8);
    entry.crc32 = get32(p + 12);
    entry.carriage = get32(p + 16);
    entry.written_length = get32(p + 20);
    entry.listed_length = get32(p + 24);
    if (entry.offset != next) return false;
    if (entry.carriage != kCarriedAsIs && entry.carriage != kCarriedZstdFrame) return false;
    // A payload carried as is must have been written at exactly its stored length.
    if (entry.carriage == kCarriedAsIs && entry.written_length != entry.length) return false;
    next = static_cast<uint64_t>(entry.offset) + entry.length;  // 64-bit: cannot wrap
    if (next > UINT32_MAX || next > overlay_size) return false;
    parsed.push_back(entry);
  }
  *entries = parsed;
  return true;
}

}  // namespace install
