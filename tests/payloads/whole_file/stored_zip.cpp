// The build's stored_zip as it was before it streamed: every file read whole
// into memory and the output built whole before it is written. Kept for the
// tests only, as the oracle the streaming tool's output must equal byte for
// byte (tests/payloads/streamed_tools_cases.sh). Its usage is the tool's
// (install/tools/stored_zip.cpp), and so is its output for every archive but a ZIP64 one (carried as it is here, refused by
// the tool):
//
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
// An archive this tool cannot rewrite entry for entry (ZIP64, encryption, a
// method other than deflate or stored, an entry that does not inflate to its
// size and CRC-32, headers that do not parse) is written to OUT unchanged,
// with a note on stderr: the setup then finds what is wrong with it when it
// unpacks, as it would have without this step. Run by the build under Wine;
// exit code 1 and a message on stderr only when a file cannot be read or
// written.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/zip_format.h"

// The tools' whole-file read and finishing rename, as they were.
namespace tools {

// The whole file at path into *bytes; false when it cannot be opened or read.
inline bool read_file(const char* path, std::vector<uint8_t>* bytes) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bytes->clear();
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->insert(bytes->end(), buffer, buffer + got);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Puts the finished file temp in place of path. The C library's rename does
// not replace a file on Windows, so path goes first; false when the rename
// fails.
inline bool replace_with(const std::string& temp, const std::string& path) {
  std::remove(path.c_str());
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace tools

namespace {

namespace zip = platform::zip;

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0) ok = false;
  return ok;
}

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

// The entry's data inflated from the deflate stream data (size bytes) into
// out, exactly expected bytes; false when the stream is damaged, ends
// early or late, or inflates to another length.
bool inflate_entry(const uint8_t* data, size_t size, uint32_t expected, std::vector<uint8_t>* out) {
  out->assign(expected, 0);
  z_stream s = {};
  if (inflateInit2(&s, -MAX_WBITS) != Z_OK) return false;
  s.next_in = const_cast<Bytef*>(data);
  s.avail_in = static_cast<uInt>(size);
  uint8_t spare = 0;  // a stream that would give more than expected gets one byte too many here
  s.next_out = expected ? out->data() : &spare;
  s.avail_out = expected ? expected : 1;
  int rc = inflate(&s, Z_FINISH);
  if (rc != Z_STREAM_END && s.avail_out == 0 && expected) {
    s.next_out = &spare;
    s.avail_out = 1;
    rc = inflate(&s, Z_FINISH);
  }
  const bool ok = rc == Z_STREAM_END && s.total_out == expected;
  inflateEnd(&s);
  return ok;
}

// The archive rewritten with stored entries into out; false with why when
// it cannot be, entry for entry.
bool rewrite_stored(const std::vector<uint8_t>& in, std::vector<uint8_t>* out, std::string* why) {
  // The end record: the last one whose comment reaches the end of the file.
  size_t end = std::string::npos;
  for (size_t at = in.size() >= zip::kEndRecordFixedSize ? in.size() - zip::kEndRecordFixedSize + 1 : 0; at-- > 0;) {
    if (get32(&in[at]) == zip::kEndRecordSignature &&
        at + zip::kEndRecordFixedSize + get16(&in[at + 20]) == in.size()) {
      end = at;
      break;
    }
    if (in.size() - at > zip::kEndRecordSearchSpan) break;
  }
  if (end == std::string::npos) return *why = "no end-of-central-directory record", false;
  const uint8_t* e = &in[end];
  const uint16_t count = get16(e + 10);
  const uint32_t directory_size = get32(e + 12), directory_offset = get32(e + 16);
  if (get16(e + 4) != 0 || get16(e + 6) != 0 || get16(e + 8) != count)
    return *why = "an archive on more than one disk", false;
  if (count == 0xFFFF || directory_size == 0xFFFFFFFFu || directory_offset == 0xFFFFFFFFu ||
      (end >= 20 && get32(&in[end - 20]) == 0x07064b50))
    return *why = "a ZIP64 archive", false;
  if (uint64_t{directory_offset} + directory_size > end) return *why = "a central directory past its end record", false;
  std::vector<zip::CentralEntry> entries;
  if (!zip::parse_central_directory(&in[directory_offset], directory_size, count, &entries))
    return *why = "a central directory that does not parse", false;

  std::vector<uint8_t> locals, central, data;
  size_t raw = directory_offset;  // the central header of the entry at hand
  for (const zip::CentralEntry& entry : entries) {
    const size_t central_size = zip::kCentralHeaderFixedSize + get16(&in[raw + 28]) + get16(&in[raw + 30]) +
                                get16(&in[raw + 32]);
    const std::string name = "entry " + entry.name;
    if (entry.is_encrypted()) return *why = name + " is encrypted", false;
    if (entry.method != zip::kMethodStored && entry.method != zip::kMethodDeflated)
      return *why = name + " uses compression method " + std::to_string(entry.method), false;
    if (entry.compressed_size == 0xFFFFFFFFu || entry.uncompressed_size == 0xFFFFFFFFu ||
        entry.local_header_offset == 0xFFFFFFFFu)
      return *why = name + " has ZIP64 sizes", false;
    const size_t local = entry.local_header_offset;
    const size_t header = local < in.size() ? zip::local_header_size(&in[local], in.size() - local) : 0;
    if (header == 0) return *why = name + ": no local header where the directory says", false;
    if (uint64_t{local} + header + entry.compressed_size > in.size()) return *why = name + " runs past the file", false;
    const uint8_t* packed = &in[local + header];
    if (entry.method == zip::kMethodStored) {
      if (entry.compressed_size != entry.uncompressed_size) return *why = name + ": stored with two sizes", false;
      data.assign(packed, packed + entry.compressed_size);
    } else if (!inflate_entry(packed, entry.compressed_size, entry.uncompressed_size, &data)) {
      return *why = name + " does not inflate to its size", false;
    }
    if (crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())) != entry.crc32)
      return *why = name + " does not match its CRC-32", false;
    if (locals.size() > 0xFFFFFFFFu) return *why = "the stored archive would need ZIP64", false;

    // The local header as it was, but stored, its sizes and CRC-32 in place.
    const uint32_t offset = static_cast<uint32_t>(locals.size());
    locals.insert(locals.end(), &in[local], &in[local] + header);
    uint8_t* h = &locals[offset];
    set16(h + 6, static_cast<uint16_t>(get16(h + 6) & ~kDeflateFlags));
    set16(h + 8, zip::kMethodStored);
    set32(h + 14, entry.crc32);
    set32(h + 18, entry.uncompressed_size);
    set32(h + 22, entry.uncompressed_size);
    locals.insert(locals.end(), data.begin(), data.end());

    // The central header as it was, pointing at the new local header.
    const size_t at = central.size();
    central.insert(central.end(), &in[raw], &in[raw] + central_size);
    uint8_t* c = &central[at];
    set16(c + 8, static_cast<uint16_t>(get16(c + 8) & ~kDeflateFlags));
    set16(c + 10, zip::kMethodStored);
    set32(c + 20, entry.uncompressed_size);
    set32(c + 42, offset);
    raw += central_size;
  }
  if (uint64_t{locals.size()} + central.size() > 0xFFFFFFFFu) return *why = "the stored archive would need ZIP64", false;
  out->assign(locals.begin(), locals.end());
  out->insert(out->end(), central.begin(), central.end());
  const size_t record = out->size();
  out->insert(out->end(), &in[end], &in[0] + in.size());  // the end record with its comment
  set32(&(*out)[record + 12], static_cast<uint32_t>(central.size()));
  set32(&(*out)[record + 16], static_cast<uint32_t>(locals.size()));
  return true;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "stored_zip: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: stored_zip IN OUT");
  std::vector<uint8_t> in, out;
  if (!tools::read_file(argv[1], &in)) return fail(std::string("cannot read ") + argv[1]);
  std::string why;
  if (!rewrite_stored(in, &out, &why)) {
    std::fprintf(stderr, "stored_zip: %s: %s; carried as it is\n", argv[1], why.c_str());
    out = in;
  }
  const std::string temp = std::string(argv[2]) + ".part";
  if (!write_file(temp, out)) {
    std::remove(temp.c_str());
    return fail("cannot write " + temp);
  }
  if (!tools::replace_with(temp, argv[2])) return fail("cannot rename " + temp + " to " + argv[2]);
  return 0;
}
