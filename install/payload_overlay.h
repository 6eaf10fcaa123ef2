#pragma once
// The layout of the payloads the setup carries after its program image (the
// overlay: bytes in the file past the last section's data, which the loader
// never maps). Pure: the build writes the layout (tools/payload_overlay.cpp),
// the setup reads it from its own file (install/payloads.h).
//
// The overlay starts with a header, every number a 32-bit little-endian one:
//   magic   8 bytes "SETUPPL\x1A"
//   version 2
//   count   number of entries, 1 to kMaxOverlayEntries
//   count entries of 28 bytes: id, offset, length, CRC-32, carriage,
//                              written length, listed length
//   the CRC-32 of the header's bytes before it
// Offsets count from the overlay's first byte; length and CRC-32 are those of
// the carried bytes. The carriage says how they become the file the setup
// writes (written length bytes long): as they are, or decoded from one zstd
// frame (install/frame_decoder.h). The listed length is the vendor's file's,
// the figure the folder pages show. The payloads follow the
// header one after another, in the entries' order, with nothing between
// them: the first starts where the header ends, each next one where the one
// before ends. CRC-32 is the one of ZIP and zlib (install/payload_integrity.h).
// Bytes after the last payload are none of the overlay's business: a
// signature added later puts its certificate table at the end of the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace install {

constexpr char kOverlayMagic[8] = {'S', 'E', 'T', 'U', 'P', 'P', 'L', '\x1A'};
constexpr uint32_t kOverlayVersion = 2;
constexpr uint32_t kMaxOverlayEntries = 16;
constexpr size_t kOverlayEntrySize = 28;
constexpr size_t kOverlayFixedSize = 16;  // magic, version, count
constexpr size_t kOverlayCheckSize = 4;   // the header's own CRC-32, last
// The most bytes a header can take: read this much (or the overlay whole,
// if shorter) to parse one.
constexpr size_t kMaxOverlayHeaderSize = kOverlayFixedSize + kMaxOverlayEntries * kOverlayEntrySize + kOverlayCheckSize;

// How a payload is carried.
enum Carriage : uint32_t {
  kCarriedAsIs = 0,      // the file's own bytes
  kCarriedZstdFrame = 1, // one zstd frame with its content checksum
};

struct OverlayEntry {
  uint32_t id = 0;
  uint32_t offset = 0;  // from the overlay's first byte
  uint32_t length = 0;  // of the carried bytes
  uint32_t crc32 = 0;   // of the carried bytes
  uint32_t carriage = kCarriedAsIs;
  uint32_t written_length = 0;  // of the file written from them
  uint32_t listed_length = 0;   // of the vendor's file
};

// Size of a header with count entries.
size_t overlay_header_size(size_t count);

// The header for payloads with these ids, lengths and CRC-32s, in this order:
// fills in each entry's offset and returns the header's bytes. Empty (entries
// unchanged) when there are no entries or more than kMaxOverlayEntries, or
// when the overlay would not fit in 4 GiB (offsets are 32-bit).
std::string encode_overlay_header(std::vector<OverlayEntry>* entries);

// The entries of the header at the start of data (size bytes of the overlay
// as read: at least the header, possibly more), given that the overlay runs
// overlay_size bytes from its first byte to the end of the file. False
// (entries emptied) unless the magic and version are these, the count is 1
// to kMaxOverlayEntries, the header is whole in data and matches its own
// CRC-32, every carriage is one
// of Carriage (carried as is: written length = length), and the payloads lie
// one after another from the header's end without gap, overlap or 32-bit
// wrap, the last one ending inside the overlay.
bool parse_overlay_header(const uint8_t* data, size_t size, uint64_t overlay_size, std::vector<OverlayEntry>* entries);

}  // namespace install
