// stored_zip IN OUT
// Writes OUT: the ZIP archive IN with every entry stored (method 0) instead
// of compressed, and nothing else changed: the same entries in the same
// order, with the same names, times, attributes, extra fields, comments and
// CRC-32s, the data of each entry as it inflates (an entry's sizes go into
// its local header, so data descriptors are left out, and the flag bits that
// describe deflate options and descriptors are cleared). The build compresses the
// result as one stream (carry_payloads in payloads/CMakeLists.txt), which
// finds the matches across files that compressing each file on its own
// cannot, and the setup's extraction then copies each entry's bytes.
//
// The archive is read and written entry by entry through buffers of
// tools::buffer_size() bytes (each entry inflated piece by piece, its CRC-32
// checked as it goes), so the memory needed does not grow with the archive:
// the buffers, zlib's inflate state, one central or local header at a time
// and 4 bytes per entry.
//
// An archive this tool cannot rewrite entry for entry (encryption, a method
// other than deflate or stored, an entry that does not inflate to its size
// and CRC-32, headers that do not parse, a stored archive that would reach
// 4 GiB) is written to OUT unchanged, with a note on stderr: the setup then
// finds what is wrong with it when it unpacks, as it would have without this
// step. A ZIP64 archive, which the setup's unpacking refuses, stops the
// build instead: exit code 1 and a message naming the archive, OUT not
// written. Run by the build under Wine; exit code 1 and a message on stderr
// also when a file cannot be read or written.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "install/tools/tool_files.h"
#include "platform/zip_format.h"

namespace {

namespace zip = platform::zip;

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void set16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void set32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Flag bits 1 and 2 say how an entry was deflated, bit 3 that its sizes
// follow the data; a stored entry written here has neither.
constexpr uint16_t kDeflateFlags = 0x000E;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr size_t kZip64LocatorSize = 20;

// How a rewrite ended.
enum class Outcome {
  kRewritten,  // OUT holds the stored archive
  kAsItIs,     // the archive cannot be rewritten entry for entry: why says so
  kZip64,      // a ZIP64 archive: why says what marks it
  kFileError,  // a read or write failed: why names the file
};

// The archive being rewritten and the buffers it goes through.
struct Rewrite {
  tools::InFile in;
  tools::OutFile* out = nullptr;
  std::string in_name, out_name;
  std::vector<uint8_t> piece, inflated;  // tools::buffer_size() bytes each
  std::vector<uint8_t> header;           // the central or local header at hand
  std::string why;
};

// The end record: the last one whose comment reaches the end of the file,
// within the file's last kEndRecordSearchSpan bytes (read into tail, which
// starts at *tail_at). Its offset in the file, or UINT64_MAX.
uint64_t find_end(Rewrite* r, std::vector<uint8_t>* tail, uint64_t* tail_at) {
  const uint64_t size = r->in.size();
  const size_t span = size < zip::kEndRecordSearchSpan + kZip64LocatorSize
                          ? static_cast<size_t>(size)
                          : zip::kEndRecordSearchSpan + kZip64LocatorSize;
  tail->resize(span);
  *tail_at = size - span;
  if (!r->in.read_at(*tail_at, tail->data(), span)) return UINT64_MAX - 1;
  for (uint64_t at = size >= zip::kEndRecordFixedSize ? size - zip::kEndRecordFixedSize + 1 : 0; at-- > *tail_at;) {
    const uint8_t* p = &(*tail)[at - *tail_at];
    if (get32(p) == zip::kEndRecordSignature && at + zip::kEndRecordFixedSize + get16(p + 20) == size) return at;
    if (size - at > zip::kEndRecordSearchSpan) break;
  }
  return UINT64_MAX;
}

// The central header at offset raw, which must end by directory_end, read
// into r->header and parsed into entry; its size, or 0 when it does not
// parse (r->why says so) or cannot be read.
size_t read_central(Rewrite* r, uint64_t raw, uint64_t directory_end, zip::CentralEntry* entry) {
  r->header.resize(zip::kCentralHeaderFixedSize);
  if (raw > directory_end || directory_end - raw < zip::kCentralHeaderFixedSize ||
      !r->in.read_at(raw, r->header.data(), zip::kCentralHeaderFixedSize))
    return r->why = "a central directory that does not parse", 0;
  const uint8_t* h = r->header.data();
  const size_t size = zip::kCentralHeaderFixedSize + get16(h + 28) + get16(h + 30) + get16(h + 32);
  std::vector<zip::CentralEntry> one;
  if (directory_end - raw < size) return r->why = "a central directory that does not parse", 0;
  r->header.resize(size);
  if (!r->in.read_at(raw, r->header.data(), size) || !zip::parse_central_directory(r->header.data(), size, 1, &one))
    return r->why = "a central directory that does not parse", 0;
  *entry = one[0];
  return size;
}

// The local header of entry read into r->header; its size, or 0 when there
// is none where the directory says (r->why says so).
size_t read_local(Rewrite* r, const zip::CentralEntry& entry) {
  const uint64_t local = entry.local_header_offset, size = r->in.size();
  const size_t fixed = local < size ? static_cast<size_t>(std::min<uint64_t>(zip::kLocalHeaderFixedSize, size - local)) : 0;
  r->header.resize(zip::kLocalHeaderFixedSize);
  size_t total = 0;
  if (fixed > 0 && r->in.read_at(local, r->header.data(), fixed))
    total = zip::local_header_total_size(r->header.data(), fixed);
  if (total == 0 || total > size - local) return r->why = "entry " + entry.name + ": no local header where the directory says", 0;
  r->header.resize(total);
  if (!r->in.read_at(local, r->header.data(), total))
    return r->why = "entry " + entry.name + ": no local header where the directory says", 0;
  return total;
}

// The entry's data, packed bytes at offset at, written to r->out as it
// inflates (or as it is, stored), exactly entry.uncompressed_size bytes whose
// CRC-32 is entry.crc32; false when the stream is damaged, ends early or
// late, inflates to another length or CRC-32 (r->why says so), or a read or
// write fails (r->why empty).
bool write_data(Rewrite* r, const zip::CentralEntry& entry, uint64_t at) {
  const std::string name = "entry " + entry.name;
  const uint32_t expected = entry.uncompressed_size;
  uLong crc = crc32(0L, Z_NULL, 0);
  if (entry.method == zip::kMethodStored) {
    if (!tools::copy_range(&r->in, at, expected, r->out, &r->piece, [&crc](const uint8_t* data, size_t count) {
          crc = crc32(crc, data, static_cast<uInt>(count));
        }))
      return false;
  } else {
    z_stream s = {};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK) return r->why = "zlib cannot start inflating", false;
    uint64_t left = entry.compressed_size, produced = 0;
    int rc = Z_OK;
    bool io = true;
    for (;;) {
      if (s.avail_in == 0 && left > 0) {
        const size_t count = left < r->piece.size() ? static_cast<size_t>(left) : r->piece.size();
        if (!r->in.read_at(at, r->piece.data(), count)) {
          io = false;
          break;
        }
        s.next_in = r->piece.data();
        s.avail_in = static_cast<uInt>(count);
        at += count;
        left -= count;
      }
      s.next_out = r->inflated.data();
      s.avail_out = static_cast<uInt>(r->inflated.size());
      rc = inflate(&s, Z_NO_FLUSH);
      const size_t made = r->inflated.size() - s.avail_out;
      produced += made;
      if (produced > expected) break;
      crc = crc32(crc, r->inflated.data(), static_cast<uInt>(made));
      if (!r->out->write(r->inflated.data(), made)) {
        io = false;
        break;
      }
      if (rc != Z_OK) break;  // the end, damage, or no progress with all input given
    }
    inflateEnd(&s);
    if (!io) return false;
    if (rc != Z_STREAM_END || produced != expected) return r->why = name + " does not inflate to its size", false;
  }
  if (crc != entry.crc32) return r->why = name + " does not match its CRC-32", false;
  return true;
}

// The archive rewritten with stored entries into r->out, in three passes
// over the central directory: one that reads every header and finds what
// keeps the archive from being rewritten before anything is written, one
// that writes each entry's local header and data, one that writes the
// central directory with the new offsets, then the end record.
Outcome rewrite_stored(Rewrite* r) {
  std::vector<uint8_t> tail;
  uint64_t tail_at = 0;
  const uint64_t end = find_end(r, &tail, &tail_at);
  if (end == UINT64_MAX - 1) return r->why = "cannot read " + r->in_name, Outcome::kFileError;
  if (end == UINT64_MAX) return r->why = "no end-of-central-directory record", Outcome::kAsItIs;
  const uint8_t* e = &tail[end - tail_at];
  const uint16_t count = get16(e + 10);
  const uint32_t directory_size = get32(e + 12), directory_offset = get32(e + 16);
  if (count == 0xFFFF || directory_size == 0xFFFFFFFFu || directory_offset == 0xFFFFFFFFu)
    return r->why = "its end record holds ZIP64 markers", Outcome::kZip64;
  if (end >= kZip64LocatorSize && end - kZip64LocatorSize >= tail_at &&
      get32(&tail[end - kZip64LocatorSize - tail_at]) == kZip64LocatorSignature)
    return r->why = "it has a ZIP64 end-record locator", Outcome::kZip64;
  if (get16(e + 4) != 0 || get16(e + 6) != 0 || get16(e + 8) != count)
    return r->why = "an archive on more than one disk", Outcome::kAsItIs;
  const uint64_t directory_end = uint64_t{directory_offset} + directory_size;
  if (directory_end > end) return r->why = "a central directory past its end record", Outcome::kAsItIs;
  const std::vector<uint8_t> end_record(e, static_cast<const uint8_t*>(tail.data()) + tail.size());  // with its comment
  tail.clear();
  tail.shrink_to_fit();

  // Pass 1: every header read, the stored archive's size added up.
  zip::CentralEntry entry;
  uint64_t raw = directory_offset, stored = 0;
  std::string first_fault;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t central_size = read_central(r, raw, directory_end, &entry);
    if (central_size == 0) return Outcome::kAsItIs;
    raw += central_size;
    const std::string name = "entry " + entry.name;
    if (entry.compressed_size == 0xFFFFFFFFu || entry.uncompressed_size == 0xFFFFFFFFu ||
        entry.local_header_offset == 0xFFFFFFFFu)
      return r->why = name + " has ZIP64 sizes", Outcome::kZip64;
    if (!first_fault.empty()) continue;  // looking for ZIP64 entries only
    if (entry.is_encrypted()) {
      first_fault = name + " is encrypted";
    } else if (entry.method != zip::kMethodStored && entry.method != zip::kMethodDeflated) {
      first_fault = name + " uses compression method " + std::to_string(entry.method);
    } else if (const size_t header = read_local(r, entry)) {
      if (uint64_t{entry.local_header_offset} + header + entry.compressed_size > r->in.size())
        first_fault = name + " runs past the file";
      else if (entry.method == zip::kMethodStored && entry.compressed_size != entry.uncompressed_size)
        first_fault = name + ": stored with two sizes";
      else if (stored > 0xFFFFFFFFu)
        first_fault = "the stored archive would need ZIP64 (4 GiB or more)";
      stored += header + entry.uncompressed_size;
    } else {
      first_fault = r->why;
    }
  }
  if (!first_fault.empty()) return r->why = first_fault, Outcome::kAsItIs;
  if (stored + (raw - directory_offset) > 0xFFFFFFFFu)
    return r->why = "the stored archive would need ZIP64 (4 GiB or more)", Outcome::kAsItIs;

  // Pass 2: the local headers as they were, but stored, their sizes and
  // CRC-32 in place, each followed by its data.
  std::vector<uint32_t> offsets;
  offsets.reserve(count);
  raw = directory_offset;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t central_size = read_central(r, raw, directory_end, &entry);
    const size_t header = central_size ? read_local(r, entry) : 0;
    if (header == 0) return Outcome::kAsItIs;  // the file changed since pass 1
    raw += central_size;
    offsets.push_back(static_cast<uint32_t>(r->out->written()));
    uint8_t* h = r->header.data();
    set16(h + 6, static_cast<uint16_t>(get16(h + 6) & ~kDeflateFlags));
    set16(h + 8, zip::kMethodStored);
    set32(h + 14, entry.crc32);
    set32(h + 18, entry.uncompressed_size);
    set32(h + 22, entry.uncompressed_size);
    if (!r->out->write(h, header)) return r->why = "cannot write " + r->out_name, Outcome::kFileError;
    r->why.clear();
    if (!write_data(r, entry, uint64_t{entry.local_header_offset} + header)) {
      if (!r->why.empty()) return Outcome::kAsItIs;
      return r->why = "cannot read " + r->in_name + " or write " + r->out_name, Outcome::kFileError;
    }
  }

  // Pass 3: the central headers as they were, pointing at the new local
  // headers, then the end record with the directory's new place.
  const uint64_t new_directory = r->out->written();
  raw = directory_offset;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t central_size = read_central(r, raw, directory_end, &entry);
    if (central_size == 0) return Outcome::kAsItIs;
    raw += central_size;
    uint8_t* c = r->header.data();
    set16(c + 8, static_cast<uint16_t>(get16(c + 8) & ~kDeflateFlags));
    set16(c + 10, zip::kMethodStored);
    set32(c + 20, entry.uncompressed_size);
    set32(c + 42, offsets[i]);
    if (!r->out->write(c, central_size)) return r->why = "cannot write " + r->out_name, Outcome::kFileError;
  }
  std::vector<uint8_t> record = end_record;
  set32(&record[12], static_cast<uint32_t>(r->out->written() - new_directory));
  set32(&record[16], static_cast<uint32_t>(new_directory));
  if (!r->out->write(record.data(), record.size())) return r->why = "cannot write " + r->out_name, Outcome::kFileError;
  return Outcome::kRewritten;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "stored_zip: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: stored_zip IN OUT");
  Rewrite r;
  r.in_name = argv[1];
  r.out_name = std::string(argv[2]) + ".part";
  if (!r.in.open(argv[1])) return fail(std::string("cannot read ") + argv[1]);
  r.piece.resize(tools::buffer_size());
  r.inflated.resize(tools::buffer_size());
  tools::OutFile out;
  r.out = &out;
  if (!out.open(r.out_name.c_str())) return fail("cannot write " + r.out_name);
  const Outcome outcome = rewrite_stored(&r);
  bool ok = outcome != Outcome::kFileError && outcome != Outcome::kZip64;
  if (outcome == Outcome::kAsItIs) {
    std::fprintf(stderr, "stored_zip: %s: %s; carried as it is\n", argv[1], r.why.c_str());
    ok = out.open(r.out_name.c_str()) && tools::copy_range(&r.in, 0, r.in.size(), &out, &r.piece, [](const uint8_t*, size_t) {});
    if (!ok) r.why = "cannot copy " + r.in_name + " to " + r.out_name;
  }
  if (!out.close() && ok) {
    ok = false;
    r.why = "cannot write " + r.out_name;
  }
  if (!ok) {
    std::remove(r.out_name.c_str());
    if (outcome == Outcome::kZip64)
      return fail("the archive " + r.in_name + " is a ZIP64 archive (" + r.why +
                  "), which the setup's unpacking refuses: keep every entry and the archive below 4 GiB and "
                  "65,535 entries, and make it without ZIP64 records (docs/vendor-payloads.md, \"Limits\")");
    return fail(r.why);
  }
  r.in.close();  // OUT may name IN: Windows renames nothing over an open file
  if (!tools::replace_with(r.out_name, argv[2])) return fail("cannot rename " + r.out_name + " to " + argv[2]);
  return 0;
}
