/*
 * Computes CRC-32s with zlib and checks the running file's overlay entries against the stored ids,
 * order and checksums; payloads_match holds the rule, and embedded_payloads_intact feeds it sums
 * read from the file range by range.
 */
#include "install/payload_integrity.h"

#include <zlib.h>

#include <climits>

#include "install/payload_ids.h"
#include "install/payloads.h"
#include "platform/os_error.h"
#include "platform/program_file.h"

namespace install {

namespace {

constexpr uint32_t kPayloadIds[] = {kProgramArchiveId, kDatabaseArchiveId, kDriverPackageId};

}  // namespace

uint32_t crc32_of(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most UINT_MAX bytes per call.
  while (size > 0) {
    // Example: 5,000,000,000 bytes go in as 4,294,967,295 and then 705,032,705.
    const uInt chunk = size > UINT_MAX ? UINT_MAX : static_cast<uInt>(size);
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

bool payloads_match(const std::vector<OverlayEntry>& entries,
                    const std::function<bool(const OverlayEntry& entry, uint32_t* crc)>& measure) {
  // The count must match before ids are compared by position, so an extra or a missing payload
  // fails here.
  if (entries.size() != sizeof kPayloadIds / sizeof kPayloadIds[0]) return false;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].id != kPayloadIds[i]) return false;
    uint32_t crc = 0;
    if (!measure(entries[i], &crc) || crc != entries[i].crc32) return false;
  }
  return true;
}

bool embedded_payloads_intact() {
  CarriedPayloads carried;
  if (!find_carried_payloads(&carried)) return false;
  return payloads_match(carried.entries, [&](const OverlayEntry& entry, uint32_t* crc) {
    uLong sum = crc32(0L, Z_NULL, 0);
    if (!carried.file->read_range(carried.overlay_start + entry.offset, entry.length,
                                  [&](const uint8_t* data, uint32_t count) {
                                    sum = crc32(sum, data, count);
                                    return true;
                                  }))
      return false;
    *crc = static_cast<uint32_t>(sum);
    // A mismatch is traced here with the payload's id; true is still returned, and payloads_match
    // makes the comparison and gives the false.
    if (*crc != entry.crc32)
      platform::trace_failure("检查安装程序文件", carried.file->path_text(),
                              "数据块 " + std::to_string(entry.id) + " 的 CRC-32 与数据头不符");
    return true;
  });
}

}  // namespace install
