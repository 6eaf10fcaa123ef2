#include "payloads/check/payload_rules.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "platform/zip_format.h"

namespace payloads::check {

namespace {

namespace zip = platform::zip;

constexpr uint8_t kCompoundFileSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint16_t kUtf8NamesFlag = 0x0800;

uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The names are GBK and the setup is made for code page 936, so the build
// checks them by the GBK rule; on a system of another code page the setup's
// own check splits them by that system's rule before anything is written.
const platform::LeadBytes kGbk = platform::LeadBytes::gbk();

// The name as Windows would match it: '\' made '/', ASCII letters lowered,
// GBK double-byte characters copied whole (a trail byte may look like 'A' or '\').
std::string fold(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(name[i]);
    if (kGbk.char_length(name, i) == 2) {
      out += name[i];
      out += name[++i];
    } else if (c == '\\') {
      out += '/';
    } else if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += name[i];
    }
  }
  return out;
}

bool has_non_ascii(const std::string& s) {
  for (char c : s)
    if (static_cast<uint8_t>(c) >= 0x80) return true;
  return false;
}

// True when the end record nearest the end of tail (the comment reaching the
// end) has a ZIP64 locator right before it.
bool has_zip64_locator(const std::vector<uint8_t>& tail) {
  constexpr uint32_t kLocatorSignature = 0x07064b50;
  constexpr size_t kLocatorSize = 20;
  for (size_t pos = tail.size() >= zip::kEndRecordFixedSize ? tail.size() - zip::kEndRecordFixedSize + 1 : 0; pos-- > 0;) {
    const uint8_t* p = tail.data() + pos;
    if (read32(p) != zip::kEndRecordSignature || pos + zip::kEndRecordFixedSize + (p[20] | p[21] << 8) != tail.size())
      continue;
    return pos >= kLocatorSize && read32(p - kLocatorSize) == kLocatorSignature;
  }
  return false;
}

constexpr char kZip64Detail[] =
    "a ZIP64 archive (the setup reads 32-bit sizes and offsets only: keep every entry and the archive below 4 GiB "
    "and 65,535 entries, and make it without ZIP64 records)";

void check_zip(const PayloadSource& source, PayloadKind kind, std::vector<Violation>* out) {
  auto fail = [out](const char* rule, const std::string& entry, const std::string& detail) {
    out->push_back({rule, entry, detail});
  };
  const uint64_t size = source.size();
  uint8_t first[4];
  if (size < 4 || !source.read(0, 4, first) || read32(first) != zip::kLocalHeaderSignature) {
    fail(kRuleZipLayout, "", "the file does not start with a ZIP local header (PK\\3\\4)");
    return;
  }
  // The tail, with room for a ZIP64 locator before an end record at the
  // farthest place it can be.
  const size_t tail = size < zip::kEndRecordSearchSpan ? static_cast<size_t>(size) : zip::kEndRecordSearchSpan;
  const size_t read_tail = size < tail + 20 ? static_cast<size_t>(size) : tail + 20;
  std::vector<uint8_t> tail_bytes(read_tail);
  zip::EndOfCentralDirectory end;
  if (!source.read(size - read_tail, read_tail, tail_bytes.data()) ||
      !zip::find_end_record(tail_bytes.data() + read_tail - tail, tail, &end)) {
    fail(kRuleZipLayout, "", "no end-of-central-directory record");
    return;
  }
  if (end.entry_count == 0xFFFF || end.directory_size == 0xFFFFFFFFu || end.directory_offset == 0xFFFFFFFFu ||
      has_zip64_locator(tail_bytes)) {
    fail(kRuleZipLayout, "", kZip64Detail);
    return;
  }
  std::vector<zip::CentralEntry> entries;
  std::vector<uint8_t> directory;
  if (static_cast<uint64_t>(end.directory_offset) + end.directory_size > size ||
      (directory.resize(end.directory_size), !source.read(end.directory_offset, end.directory_size, directory.data())) ||
      !zip::parse_central_directory(directory.data(), directory.size(), end.entry_count, &entries)) {
    fail(kRuleZipLayout, "", "the central directory cannot be read whole");
    return;
  }
  directory.clear();
  directory.shrink_to_fit();
  for (const zip::CentralEntry& e : entries)
    if (e.compressed_size == 0xFFFFFFFFu || e.uncompressed_size == 0xFFFFFFFFu || e.local_header_offset == 0xFFFFFFFFu) {
      fail(kRuleZipLayout, e.name, kZip64Detail);
      return;
    }

  // Each entry's bytes must be its own (the setup refuses entries that share
  // data, which would let a small archive write without end).
  std::vector<uint64_t> limits;
  const bool apart = zip::plan_entry_limits(entries, end.directory_offset, end.directory_size, size, &limits);
  if (!apart) fail(kRuleZipLayout, "", "entries share their local headers or data with each other or the directory");

  std::set<std::string> folders_seen;  // folded, each ending with '/'
  std::set<std::string> root_files;    // folded names of root file entries
  std::map<std::string, std::string> names_seen;  // folded name without a trailing '/' -> the first entry's name
  for (size_t k = 0; k < entries.size(); ++k) {
    const zip::CentralEntry& e = entries[k];
    const uint64_t header = e.local_header_offset;
    uint8_t fixed[zip::kLocalHeaderFixedSize];
    const size_t header_size = header + sizeof fixed <= size && source.read(header, sizeof fixed, fixed)
                                   ? zip::local_header_total_size(fixed, sizeof fixed)
                                   : 0;
    if (header_size == 0 || header_size > size - header)
      fail(kRuleZipLayout, e.name, "no local header at the offset the central directory gives");
    else if (apart && header + header_size + e.compressed_size > limits[k])
      fail(kRuleZipLayout, e.name, "its data runs into the entry or directory after it");
    if (e.is_encrypted()) fail(kRuleNoEncryption, e.name, "the entry is encrypted (flag bit 0)");
    if (e.method != zip::kMethodStored && e.method != zip::kMethodDeflated)
      fail(kRuleMethods, e.name, "compression method " + std::to_string(e.method));
    if ((e.flags & kUtf8NamesFlag) && has_non_ascii(e.name))
      fail(kRuleGbkNames, e.name, "the name is flagged UTF-8 (flag bit 11); store it as GBK bytes");
    if (!zip::is_safe_entry_name(e.name, kGbk)) {
      fail(kRuleSafeNames, e.name,
           "the name is empty, absolute, has a drive, '..', a device name, a name ending in a dot or blank, "
           "an empty folder level, control bytes or one of : * ? < > | \"");
      continue;  // the folder walk needs a sound name
    }

    const std::string name = fold(e.name);
    const bool folder = e.is_directory();
    // Windows holds one file or folder per name: a first installation would
    // keep one of the two entries, a repair the other.
    const std::string key = name.back() == '/' ? name.substr(0, name.size() - 1) : name;
    auto first = names_seen.emplace(key, e.name);
    if (!first.second)
      fail(kRuleUniqueNames, e.name,
           "the same name as entry '" + printable(first.first->second) + "' (ASCII case and '/' or '\\' aside)");
    // Each level above the entry, e.g. "a/" and "a/b/" for "a/b/c.txt", must
    // already have come as a folder entry.
    for (size_t i = 0; i < name.size(); ++i) {
      if (kGbk.char_length(name, i) == 2) {
        ++i;
        continue;
      }
      if (name[i] != '/' || i + 1 == name.size()) continue;
      if (!folders_seen.count(name.substr(0, i + 1))) {
        fail(kRuleFolderOrder, e.name,
             "its folder '" + e.name.substr(0, i + 1) + "' has no folder entry before it");
        break;
      }
    }
    if (folder) {
      folders_seen.insert(name.back() == '/' ? name : name + '/');
    } else if (name.find('/') == std::string::npos) {
      root_files.insert(name);
    }
  }

  if (kind == PayloadKind::ProgramArchive) {
    for (const char* file : kRootFiles)
      if (!root_files.count(fold(file)))
        fail(kRuleRootFiles, file, "missing at the root of the archive (as a file entry)");
  }
}

}  // namespace

std::vector<Violation> check_payload(const PayloadSource& source, PayloadKind kind) {
  std::vector<Violation> out;
  if (kind == PayloadKind::DriverPackage) {
    uint8_t signature[sizeof kCompoundFileSignature];
    bool compound = source.size() >= sizeof signature && source.read(0, sizeof signature, signature);
    for (size_t i = 0; compound && i < sizeof kCompoundFileSignature; ++i)
      compound = signature[i] == kCompoundFileSignature[i];
    if (!compound)
      out.push_back({kRuleInstallerPackage, "", "the file is not an OLE compound file (D0 CF 11 E0 ...)"});
    return out;
  }
  check_zip(source, kind, &out);
  return out;
}

bool MemorySource::read(uint64_t offset, size_t count, uint8_t* out) const {
  if (offset > size_ || count > size_ - offset) return false;
  std::copy(data_ + offset, data_ + offset + count, out);
  return true;
}

std::vector<Violation> check_payload(const uint8_t* data, size_t size, PayloadKind kind) {
  return check_payload(MemorySource(data, size), kind);
}

std::string describe(const Violation& violation) {
  std::string line = "rule \"" + violation.rule + "\" broken";
  if (!violation.entry.empty()) line += " by entry '" + printable(violation.entry) + "'";
  return line + ": " + printable(violation.detail);
}

std::string printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

}  // namespace payloads::check
