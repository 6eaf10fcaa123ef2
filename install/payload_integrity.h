#pragma once
// The start-up check of the three payloads against the checksums the build
// stored in the program: catches a download or copy that damaged or cut
// short the setup file before anything is shown or created.
//
// The table (RCDATA IDR_PAYLOAD_CHECKSUMS) holds one 12-byte row per payload
// in the order program archive, database archive, driver package: resource
// id, length in bytes and CRC-32 of the bytes, each a 32-bit little-endian
// number. CRC-32 is the one of ZIP and zlib (reflected polynomial 0xEDB88320,
// initial value and final XOR 0xFFFFFFFF), computed by zlib's crc32().
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace install {

struct PayloadChecksum {
  uint32_t id = 0;      // RCDATA resource id
  uint32_t length = 0;  // exact length in bytes
  uint32_t crc32 = 0;
};

// A payload's bytes as found in the program; data nullptr when missing.
struct PayloadBytes {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

// CRC-32 of size bytes at data (any size; data may be nullptr when size is 0).
uint32_t crc32_of(const uint8_t* data, size_t size);

// The row for bytes stored as resource id.
PayloadChecksum checksum_of(uint32_t id, const uint8_t* data, size_t size);

// The table's bytes for rows, in the order given.
std::string encode_checksum_table(const std::vector<PayloadChecksum>& rows);

// The rows of a table; false (rows emptied) when size is zero or not a
// multiple of 12.
bool decode_checksum_table(const uint8_t* data, size_t size, std::vector<PayloadChecksum>* rows);

// True when table holds exactly the three payloads' rows, in order, and each
// payload that find(id) returns is there with the stored length and CRC-32.
// False for a missing or malformed table, a missing payload, another length
// or another CRC-32. Pure: find supplies the bytes.
bool payloads_match(const uint8_t* table, size_t table_size, const std::function<PayloadBytes(uint32_t id)>& find);

// The same check with each payload measured by measure(id): its length and
// CRC-32 into *got, false when the payload is missing. payloads_match is this
// with measure taking find's bytes.
bool payloads_match_measured(const uint8_t* table, size_t table_size,
                             const std::function<bool(uint32_t id, PayloadChecksum* got)>& measure);

// The check over the running program's own resources, each measured from
// the program's file (platform::rcdata_crc32), so the payloads' pages of the
// image stay out of memory.
bool embedded_payloads_intact();

}  // namespace install
