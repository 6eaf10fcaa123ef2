/*
 * Builds a ZIP archive in memory from a list of ZipEntry values. For each entry, build_zip appends
 * a local header, its data and an optional data descriptor to the body, and records a
 * central-directory entry that points back at that header's offset. The directory is then placed
 * after the body, followed by the end record. Entries keep their vector order. put16 and put32
 * write little-endian fields, and raw_deflate supplies the data for method 8.
 */
#pragma once
// Builds small ZIP archives byte by byte for the tests, so each case can carry
// exactly the fault it shows (wrong CRC, hostile name, cut-off data...).
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct ZipEntry {
  std::string name;
  std::string data;          // uncompressed content
  uint16_t method = 0;       // 0 stored, 8 deflated
  bool folder = false;       // sets the DOS directory attribute
  uint16_t flags = 0;        // bit 3: sizes and CRC only in the central directory
  uint16_t version_made_by = 20;
  uint32_t external_attributes = 0;
  uint16_t dos_time = (13 << 11) | (45 << 5) | (30 / 2);  // 13:45:30
  uint16_t dos_date = ((2021 - 1980) << 9) | (6 << 5) | 15;  // 2021-06-15
  bool corrupt_crc = false;  // store a CRC one off the true value
  int64_t compressed_size_delta = 0;  // store a wrong compressed size
};

// Writes the low byte first and keeps only the low 16 bits, so 0x1234 appends 34 12.
inline void put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// Writes the low half first, so the signature 0x04034b50 appears in the file as 50 4B 03 04.
inline void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

inline std::string raw_deflate(const std::string& data) {
  z_stream zs = {};
  // Negative window bits give raw deflate with no zlib header or checksum, which is the form ZIP
  // method 8 stores.
  deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The buffer is sized from deflateBound plus a margin so that one Z_FINISH call can finish the
  // stream.
  std::string out(deflateBound(&zs, static_cast<uLong>(data.size())) + 16, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

inline std::string build_zip(const std::vector<ZipEntry>& entries, const std::string& comment = "") {
  std::string body, directory;
  for (const ZipEntry& e : entries) {
    // The CRC is always taken over the uncompressed data, whatever the method.
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                               static_cast<uInt>(e.data.size())));
    if (e.corrupt_crc) crc ^= 1;
    std::string packed = e.method == 8 ? raw_deflate(e.data) : e.data;
    // The delta is added in 64 bits and then truncated: an empty entry with delta -1 stores
    // 0xFFFFFFFF.
    uint32_t csize = static_cast<uint32_t>(static_cast<int64_t>(packed.size()) + e.compressed_size_delta);
    uint32_t offset = static_cast<uint32_t>(body.size());
    bool descriptor = (e.flags & 8) != 0;
    put32(body, 0x04034b50);
    put16(body, 20);
    put16(body, e.flags);
    put16(body, e.method);
    put16(body, e.dos_time);
    put16(body, e.dos_date);
    // With flag bit 3 set, the local header carries zeros here, and the real CRC and sizes follow
    // the data in the descriptor.
    put32(body, descriptor ? 0 : crc);
    put32(body, descriptor ? 0 : csize);
    put32(body, descriptor ? 0 : static_cast<uint32_t>(e.data.size()));
    put16(body, static_cast<uint32_t>(e.name.size()));
    put16(body, 4);  // a small extra field the reader must skip
    body += e.name;
    // These four bytes match the extra length written above; the central record says 0, so only
    // local headers carry them.
    body += std::string("\xFE\xCA\x00\x00", 4);
    body += packed;
    if (descriptor) {
      put32(body, 0x08074b50);
      put32(body, crc);
      put32(body, csize);
      put32(body, static_cast<uint32_t>(e.data.size()));
    }
    put32(directory, 0x02014b50);
    put16(directory, e.version_made_by);
    put16(directory, 20);
    put16(directory, e.flags);
    put16(directory, e.method);
    put16(directory, e.dos_time);
    put16(directory, e.dos_date);
    put32(directory, crc);
    put32(directory, csize);
    put32(directory, static_cast<uint32_t>(e.data.size()));
    put16(directory, static_cast<uint32_t>(e.name.size()));
    // Extra length, comment length, disk number and internal attributes are all zero.
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    // Folders get the DOS directory bit 0x10, and every other entry gets the archive bit 0x20.
    put32(directory, e.external_attributes | (e.folder ? 0x10 : 0x20));
    put32(directory, offset);
    directory += e.name;
  }
  std::string out = body + directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<uint32_t>(entries.size()));
  put16(out, static_cast<uint32_t>(entries.size()));
  put32(out, static_cast<uint32_t>(directory.size()));
  // The directory's offset equals the body size because it starts right after the last entry's
  // data.
  put32(out, static_cast<uint32_t>(body.size()));
  put16(out, static_cast<uint32_t>(comment.size()));
  return out + comment;
}

inline ZipEntry stored(const std::string& name, const std::string& data) {
  ZipEntry e;
  e.name = name;
  e.data = data;
  return e;
}
inline ZipEntry deflated(const std::string& name, const std::string& data) {
  ZipEntry e = stored(name, data);
  e.method = 8;
  return e;
}
inline ZipEntry folder(const std::string& name) {
  ZipEntry e;
  e.name = name;
  e.folder = true;
  return e;
}

}  // namespace testing_support
