#pragma once
// The start-up check of the three payloads against the lengths and CRC-32s
// the build stored in the overlay's header (install/payload_overlay.h):
// catches a download or copy that damaged or cut short the setup file before
// anything is shown or created.
//
// CRC-32 is the one of ZIP and zlib (reflected polynomial 0xEDB88320,
// initial value and final XOR 0xFFFFFFFF), computed by zlib's crc32(): it
// finds every burst of damage up to 32 bits and all but one in 2^32 of the
// rest, which is what a transport fault needs; nobody is kept from changing
// the file on purpose by any checksum stored in the same file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "install/payload_overlay.h"

namespace install {

// CRC-32 of size bytes at data (any size; data may be nullptr when size is 0).
uint32_t crc32_of(const uint8_t* data, size_t size);

// True when entries are exactly the three payloads', in the order program
// archive, database archive, driver package, and measure(entry) gives each
// one's stored CRC-32. False for another count, id or order, a payload that
// measure cannot read (it returns false) or another CRC-32. Pure: measure
// reads the bytes the entry names.
bool payloads_match(const std::vector<OverlayEntry>& entries,
                    const std::function<bool(const OverlayEntry& entry, uint32_t* crc)>& measure);

// The check over the running program's own file: its overlay found
// (install/payloads.h) and each payload's CRC-32 computed from the file
// through a 64 KB buffer, so the payloads take no memory of their own.
bool embedded_payloads_intact();

}  // namespace install
