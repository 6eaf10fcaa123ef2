#include "install/payload_integrity.h"

#include <zlib.h>

#include <climits>

#include "install/payload_ids.h"
#include "platform/resources.h"

namespace install {

namespace {

constexpr size_t kRowSize = 12;
constexpr uint32_t kPayloadIds[] = {IDR_PROGRAM_ARCHIVE, IDR_DATABASE_ARCHIVE, IDR_DRIVER_PACKAGE};

void put32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t crc32_of(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most UINT_MAX bytes per call.
  while (size > 0) {
    const uInt chunk = size > UINT_MAX ? UINT_MAX : static_cast<uInt>(size);
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

PayloadChecksum checksum_of(uint32_t id, const uint8_t* data, size_t size) {
  PayloadChecksum row;
  row.id = id;
  row.length = static_cast<uint32_t>(size);
  row.crc32 = crc32_of(data, size);
  return row;
}

std::string encode_checksum_table(const std::vector<PayloadChecksum>& rows) {
  std::string out;
  for (const PayloadChecksum& row : rows) {
    put32(&out, row.id);
    put32(&out, row.length);
    put32(&out, row.crc32);
  }
  return out;
}

bool decode_checksum_table(const uint8_t* data, size_t size, std::vector<PayloadChecksum>* rows) {
  rows->clear();
  if (!data || size == 0 || size % kRowSize != 0) return false;
  for (size_t at = 0; at < size; at += kRowSize) {
    PayloadChecksum row;
    row.id = get32(data + at);
    row.length = get32(data + at + 4);
    row.crc32 = get32(data + at + 8);
    rows->push_back(row);
  }
  return true;
}

bool payloads_match_measured(const uint8_t* table, size_t table_size,
                             const std::function<bool(uint32_t id, PayloadChecksum* got)>& measure) {
  std::vector<PayloadChecksum> rows;
  if (!decode_checksum_table(table, table_size, &rows) || rows.size() != 3) return false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const PayloadChecksum& want = rows[i];
    if (want.id != kPayloadIds[i]) return false;
    PayloadChecksum got;
    if (!measure(want.id, &got) || got.length != want.length || got.crc32 != want.crc32) return false;
  }
  return true;
}

bool payloads_match(const uint8_t* table, size_t table_size, const std::function<PayloadBytes(uint32_t id)>& find) {
  return payloads_match_measured(table, table_size, [&](uint32_t id, PayloadChecksum* got) {
    const PayloadBytes bytes = find(id);
    if (!bytes.data) return false;
    *got = checksum_of(id, bytes.data, bytes.size);
    return true;
  });
}

bool embedded_payloads_intact() {
  const platform::ResourceBytes table = platform::find_rcdata(IDR_PAYLOAD_CHECKSUMS);
  return payloads_match_measured(table.data, table.size, [](uint32_t id, PayloadChecksum* got) {
    got->id = id;
    return platform::rcdata_crc32(id, &got->length, &got->crc32);
  });
}

}  // namespace install
