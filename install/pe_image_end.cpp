/*
 * Computes where a PE image ends in its file, using only the file's first bytes. It checks the MZ
 * and PE signatures, takes SizeOfHeaders from the optional header, then raises that to the
 * furthest end of raw data in the section table. Each read is checked against size before it
 * happens, and offsets are held in 64 bits so sums of 32-bit fields cannot wrap.
 */
#include "install/pe_image_end.h"

namespace install {

namespace {

// Little-endian reads, byte by byte, whatever the host's byte order.
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;

}  // namespace

bool pe_image_end(const uint8_t* data, size_t size, uint64_t* end) {
  // 0x40 bytes cover the DOS header up to its e_lfanew field at 0x3C.
  if (!data || size < 0x40 || data[0] != 'M' || data[1] != 'Z') return false;
  const uint64_t pe = get32(data + 0x3C);
  // pe is 64-bit, so pe + 24 cannot wrap even when e_lfanew is near 4 GiB.
  if (pe + 4 + kFileHeaderSize > size) return false;
  const uint8_t* nt = data + pe;
  if (nt[0] != 'P' || nt[1] != 'E' || nt[2] != 0 || nt[3] != 0) return false;
  const uint8_t* file_header = nt + 4;
  const uint16_t sections = get16(file_header + 2);
  const uint16_t optional_size = get16(file_header + 16);
  const uint64_t optional = pe + 4 + kFileHeaderSize;
  // Magic and, at 60 in both PE32 and PE32+, SizeOfHeaders.
  if (optional_size < 64 || optional + optional_size > size) return false;
  const uint16_t magic = get16(data + optional);
  if (magic != 0x10B && magic != 0x20B) return false;
  // The result starts at SizeOfHeaders, so a file without sections ends right after its headers.
  uint64_t last = get32(data + optional + 60);
  const uint64_t table = optional + optional_size;
  if (table + static_cast<uint64_t>(sections) * kSectionHeaderSize > size) return false;
  for (uint16_t i = 0; i < sections; ++i) {
    const uint8_t* section = data + table + i * kSectionHeaderSize;
    const uint32_t raw_size = get32(section + 16);
    const uint32_t raw_at = get32(section + 20);
    // A section with no raw data has no file bytes, and its PointerToRawData is not used.
    if (raw_size == 0) continue;
    // For example, raw_at 0x400 with raw_size 0x1200 ends at 0x1600.
    const uint64_t section_end = static_cast<uint64_t>(raw_at) + raw_size;
    if (section_end > last) last = section_end;
  }
  *end = last;
  return true;
}

}  // namespace install
