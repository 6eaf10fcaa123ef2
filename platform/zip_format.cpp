#include "platform/zip_format.h"

#include <algorithm>

namespace platform::zip {

namespace {

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Characters Windows refuses in a file name besides the separators: control
// bytes, the wildcards and redirection characters, and ':' (a drive letter or
// an alternate data stream).
bool is_refused_character(uint8_t c) {
  return c < 0x20 || c == ':' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|' || c == '"';
}

constexpr uint32_t kDosDirectoryAttribute = 0x10;
constexpr uint32_t kUnixTypeMask = 0170000;
constexpr uint32_t kUnixDirectory = 0040000;
constexpr uint8_t kHostUnix = 3;

}  // namespace

bool CentralEntry::is_directory() const {
  if (external_attributes & kDosDirectoryAttribute) return true;
  if ((version_made_by >> 8) == kHostUnix &&
      ((external_attributes >> 16) & kUnixTypeMask) == kUnixDirectory)
    return true;
  return !name.empty() && name.back() == '/';
}

bool CentralEntry::is_encrypted() const { return (flags & 1) != 0; }

bool find_end_record(const uint8_t* tail, size_t tail_size, EndOfCentralDirectory* out) {
  if (!tail || tail_size < kEndRecordFixedSize) return false;
  const uint8_t* fallback = nullptr;
  // Scan backwards: the record nearest the end is the real one; a stray
  // signature inside the comment is told apart by the comment length.
  for (size_t pos = tail_size - kEndRecordFixedSize + 1; pos-- > 0;) {
    const uint8_t* p = tail + pos;
    if (read32(p) != kEndRecordSignature) continue;
    size_t comment = read16(p + 20);
    if (pos + kEndRecordFixedSize + comment == tail_size) {
      fallback = p;
      break;
    }
    if (!fallback && pos + kEndRecordFixedSize + comment <= tail_size) fallback = p;
  }
  if (!fallback) return false;
  out->entry_count = read16(fallback + 10);
  out->directory_size = read32(fallback + 12);
  out->directory_offset = read32(fallback + 16);
  return true;
}

bool parse_central_directory(const uint8_t* buf, size_t size, uint16_t count,
                             std::vector<CentralEntry>* out) {
  out->clear();
  out->reserve(count);
  size_t pos = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (!buf || pos > size || size - pos < kCentralHeaderFixedSize) return false;
    const uint8_t* p = buf + pos;
    if (read32(p) != kCentralHeaderSignature) return false;
    size_t name_len = read16(p + 28), extra_len = read16(p + 30), comment_len = read16(p + 32);
    size_t total = kCentralHeaderFixedSize + name_len + extra_len + comment_len;
    if (size - pos < total) return false;
    CentralEntry e;
    e.version_made_by = read16(p + 4);
    e.flags = read16(p + 8);
    e.method = read16(p + 10);
    e.dos_time = read16(p + 12);
    e.dos_date = read16(p + 14);
    e.crc32 = read32(p + 16);
    e.compressed_size = read32(p + 20);
    e.uncompressed_size = read32(p + 24);
    e.external_attributes = read32(p + 38);
    e.local_header_offset = read32(p + 42);
    e.name.assign(reinterpret_cast<const char*>(p + kCentralHeaderFixedSize), name_len);
    out->push_back(std::move(e));
    pos += total;
  }
  return true;
}

size_t local_header_total_size(const uint8_t* buf, size_t size) {
  if (!buf || size < kLocalHeaderFixedSize || read32(buf) != kLocalHeaderSignature) return 0;
  return kLocalHeaderFixedSize + read16(buf + 26) + read16(buf + 28);
}

size_t local_header_size(const uint8_t* buf, size_t size) {
  size_t total = local_header_total_size(buf, size);
  return total <= size ? total : 0;
}

// A reserved device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9,
// LPT0-9 (Windows documents the 0 forms as reserved too) and the superscript-digit forms COM¹ ... LPT³ of code page 1252),
// with or without an extension or trailing blanks: Windows opens the device
// instead of a file of that name in any folder, so such an entry would write
// to a port or vanish while counting as installed. Device names are ASCII
// and the superscripts single bytes, so no double-byte rule is needed here.
static bool is_device_name(const std::string& component) {
  std::string base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
    return true;
  if (base.size() != 4 || !(base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0)) return false;
  const uint8_t digit = static_cast<uint8_t>(base[3]);
  return (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

bool is_safe_entry_name(const std::string& name, const LeadBytes& rule) {
  if (name.empty()) return false;
  if (is_separator(name[0])) return false;  // absolute, UNC or device prefix
  size_t component_start = 0;
  // The last single-byte character of the component, or 0 when its last
  // character is a double-byte one (or it is empty).
  uint8_t last_single = 0;
  for (size_t i = 0; i <= name.size();) {
    if (i == name.size() || is_separator(name[i])) {
      const std::string component = name.substr(component_start, i - component_start);
      if (component.empty()) {
        if (i != name.size()) return false;  // "a//b"; only a folder's final '/' may end empty
      } else if (last_single == '.' || last_single == ' ' || is_device_name(component)) {
        return false;  // ".", "..", "a." and "a " name something else on Windows
      }
      component_start = i + 1;
      last_single = 0;
      ++i;
      continue;
    }
    const size_t length = rule.char_length(name, i);
    if (length == 1) {
      const uint8_t c = static_cast<uint8_t>(name[i]);
      if (is_refused_character(c)) return false;
      last_single = c;
    } else {
      last_single = 0;
    }
    i += length;
  }
  return true;
}

std::string to_windows_separators(const std::string& name, const LeadBytes& rule) {
  std::string out = name;
  for (size_t i = 0; i < out.size();) {
    const size_t length = rule.char_length(out, i);
    if (length == 1 && out[i] == '/') out[i] = '\\';
    i += length;
  }
  return out;
}

bool plan_entry_limits(const std::vector<CentralEntry>& entries, uint64_t directory_offset,
                       uint64_t directory_size, uint64_t archive_size, std::vector<uint64_t>* limits) {
  limits->assign(entries.size(), archive_size);
  // Entry indexes in the order of their local headers in the file.
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return entries[a].local_header_offset < entries[b].local_header_offset;
  });
  const uint64_t directory_end = directory_offset + directory_size;
  for (size_t k = 0; k < order.size(); ++k) {
    const CentralEntry& e = entries[order[k]];
    const uint64_t start = e.local_header_offset;
    // A header inside the central directory shares its bytes.
    if (directory_size > 0 && start >= directory_offset && start < directory_end) return false;
    uint64_t limit = archive_size;
    if (k + 1 < order.size()) limit = entries[order[k + 1]].local_header_offset;
    if (start < directory_offset && directory_offset < limit) limit = directory_offset;
    // The least an entry takes: a local header without name or extra field,
    // then its compressed data. The real header is checked when it is read.
    if (start + kLocalHeaderFixedSize + e.compressed_size > limit) return false;
    (*limits)[order[k]] = limit;
  }
  return true;
}

}  // namespace platform::zip
