#include "platform/zip_format.h"

namespace platform::zip {

namespace {

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool is_gbk_lead(uint8_t c) { return c >= 0x81 && c <= 0xFE; }
bool is_separator(char c) { return c == '/' || c == '\\'; }

// ".." and the forms Windows trims to it ("...", ".. ", ". ."): a component
// of two or more characters made of dots and blanks only.
bool is_parent_reference(const std::string& component) {
  if (component.size() < 2) return false;
  for (char c : component)
    if (c != '.' && c != ' ') return false;
  return true;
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

// A reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9), with or
// without an extension or trailing blanks: Windows opens the device instead
// of a file of that name in any folder, so such an entry would write to a
// port or vanish while counting as installed.
static bool is_device_name(const std::string& component) {
  std::string base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

bool is_safe_entry_name(const std::string& name) {
  if (name.empty()) return false;
  if (is_separator(name[0])) return false;  // absolute, UNC or device prefix
  size_t component_start = 0;
  for (size_t i = 0; i <= name.size();) {
    if (i == name.size() || is_separator(name[i])) {
      std::string component = name.substr(component_start, i - component_start);
      if (is_parent_reference(component) || is_device_name(component)) return false;
      component_start = i + 1;
      ++i;
      continue;
    }
    uint8_t c = static_cast<uint8_t>(name[i]);
    if (c == ':') return false;  // drive letter or alternate data stream
    if (c < 0x20) return false;  // control bytes are never valid file names
    if (is_gbk_lead(c) && i + 1 < name.size()) {
      i += 2;
      continue;
    }
    ++i;
  }
  return true;
}

std::string to_windows_separators(const std::string& name) {
  std::string out = name;
  for (size_t i = 0; i < out.size();) {
    uint8_t c = static_cast<uint8_t>(out[i]);
    if (is_gbk_lead(c) && i + 1 < out.size()) {
      i += 2;
      continue;
    }
    if (out[i] == '/') out[i] = '\\';
    ++i;
  }
  return out;
}

}  // namespace platform::zip
