#pragma once
// Reading of PKWARE ZIP structures: end-of-central-directory record, central
// directory entries, local headers and entry names. Pure code over byte
// buffers (no Windows headers), so it also builds natively, e.g. for fuzzing.
// All multi-byte numbers in a ZIP are little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/lead_bytes.h"

namespace platform::zip {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;      // "PK\3\4"
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;    // "PK\1\2"
constexpr uint32_t kEndRecordSignature = 0x06054b50;        // "PK\5\6"
constexpr size_t kLocalHeaderFixedSize = 30;
constexpr size_t kCentralHeaderFixedSize = 46;
constexpr size_t kEndRecordFixedSize = 22;
// The end record is followed by a comment of at most 65,535 bytes, so it lies
// within this many bytes of the end of the file.
constexpr size_t kEndRecordSearchSpan = kEndRecordFixedSize + 0xFFFF;

constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

struct EndOfCentralDirectory {
  uint16_t entry_count = 0;       // total entries in the central directory
  uint32_t directory_size = 0;    // bytes
  uint32_t directory_offset = 0;  // from the start of the archive
};

struct CentralEntry {
  std::string name;  // raw bytes as stored (ANSI code page), '/' separators
  uint16_t version_made_by = 0, flags = 0, method = 0, dos_time = 0, dos_date = 0;
  uint32_t crc32 = 0, compressed_size = 0, uncompressed_size = 0;
  uint32_t external_attributes = 0, local_header_offset = 0;

  // True for a folder entry: the DOS directory attribute (0x10) or a Unix
  // S_IFDIR mode in the high half when made on Unix, or a name ending in '/'.
  bool is_directory() const;
  // True when general-purpose flag bit 0 (encryption) is set.
  bool is_encrypted() const;
};

// Finds the last end-of-central-directory record in the archive's tail (the
// final up to kEndRecordSearchSpan bytes) whose comment length reaches exactly
// to the end of the tail, or failing that any complete record; false when none.
bool find_end_record(const uint8_t* tail, size_t tail_size, EndOfCentralDirectory* out);

// Parses `count` consecutive central-directory headers from buf. False when a
// signature is wrong or any header or its name/extra/comment runs past size;
// out then holds nothing meaningful.
bool parse_central_directory(const uint8_t* buf, size_t size, uint16_t count,
                             std::vector<CentralEntry>* out);

// Total size of the local header at buf (30 fixed bytes + name + extra field),
// i.e. the offset of the entry's data from the header; 0 when buf does not hold
// a complete local header.
size_t local_header_size(const uint8_t* buf, size_t size);

// The same size read from the header's fixed part alone (at least 30 bytes of
// buf), for callers that read the header in two steps: 30 + name length +
// extra length, possibly more than size; 0 when buf does not start a local
// header.
size_t local_header_total_size(const uint8_t* buf, size_t size);

// True when the entry name can be joined under a destination folder and
// names there exactly the file or folder it says, split into components at
// '/' and '\' the way `rule` splits them (a separator byte that is the second
// byte of a double-byte character is none). Refused: an empty name; an
// absolute one ("/x", "\x", UNC "\\server", device "\\?\", "\\.\"); a
// drive letter or stream (':' anywhere); control bytes and the characters
// Windows refuses in names (* ? < > | "); an empty component other than the
// last (a folder entry ends in '/'); a component ending in a dot or a blank,
// which Windows trims (so ".", ".." and "..." too); a component that is a
// reserved device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9,
// with or without an extension), which Windows would open as the device.
// Whether the bytes are GBK at all is is_gbk_text's question (lead_bytes.h).
bool is_safe_entry_name(const std::string& name, const LeadBytes& rule);

// The entry name with every '/' made '\' (second bytes of double-byte
// characters by `rule` untouched).
std::string to_windows_separators(const std::string& name, const LeadBytes& rule);

// The archive offset each entry's stored bytes (local header, data and any
// data descriptor) must end by: the start of whatever follows it in the file,
// the next entry's local header or the central directory (directory_offset,
// directory_size), or archive_size for the last. False when the entries'
// spans cannot be told apart: two local headers closer than 30 bytes plus the
// first one's compressed size, or a header inside the central directory. In
// a sound archive every entry's bytes are its own, so output is bounded by
// the archive; entries sharing their data would let a small archive write
// without end. limits gets one value per entry, in entry order.
bool plan_entry_limits(const std::vector<CentralEntry>& entries, uint64_t directory_offset,
                       uint64_t directory_size, uint64_t archive_size, std::vector<uint64_t>* limits);

}  // namespace platform::zip
