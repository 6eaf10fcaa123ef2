#include "payloads/check/payload_rules.h"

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

// Bytes outside printable ASCII as \xHH.
std::string printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    uint8_t b = static_cast<uint8_t>(c);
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

bool has_non_ascii(const std::string& s) {
  for (char c : s)
    if (static_cast<uint8_t>(c) >= 0x80) return true;
  return false;
}

void check_zip(const uint8_t* data, size_t size, PayloadKind kind, std::vector<Violation>* out) {
  auto fail = [out](const char* rule, const std::string& entry, const std::string& detail) {
    out->push_back({rule, entry, detail});
  };
  if (size < 4 || read32(data) != zip::kLocalHeaderSignature) {
    fail(kRuleZipLayout, "", "the file does not start with a ZIP local header (PK\\3\\4)");
    return;
  }
  size_t tail = size < zip::kEndRecordSearchSpan ? size : zip::kEndRecordSearchSpan;
  zip::EndOfCentralDirectory end;
  if (!zip::find_end_record(data + size - tail, tail, &end)) {
    fail(kRuleZipLayout, "", "no end-of-central-directory record");
    return;
  }
  std::vector<zip::CentralEntry> entries;
  if (static_cast<uint64_t>(end.directory_offset) + end.directory_size > size ||
      !zip::parse_central_directory(data + end.directory_offset, end.directory_size, end.entry_count,
                                    &entries)) {
    fail(kRuleZipLayout, "", "the central directory cannot be read whole");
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
    uint64_t header = e.local_header_offset;
    if (header + zip::kLocalHeaderFixedSize > size || read32(data + header) != zip::kLocalHeaderSignature ||
        zip::local_header_size(data + header, size - header) == 0)
      fail(kRuleZipLayout, e.name, "no local header at the offset the central directory gives");
    else if (apart && header + zip::local_header_size(data + header, size - header) + e.compressed_size > limits[k])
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

std::vector<Violation> check_payload(const uint8_t* data, size_t size, PayloadKind kind) {
  std::vector<Violation> out;
  if (!data) size = 0;
  if (kind == PayloadKind::DriverPackage) {
    bool compound = size >= sizeof kCompoundFileSignature;
    for (size_t i = 0; compound && i < sizeof kCompoundFileSignature; ++i)
      compound = data[i] == kCompoundFileSignature[i];
    if (!compound)
      out.push_back({kRuleInstallerPackage, "", "the file is not an OLE compound file (D0 CF 11 E0 ...)"});
    return out;
  }
  check_zip(data, size, kind, &out);
  return out;
}

std::string describe(const Violation& violation) {
  std::string line = "rule \"" + violation.rule + "\" broken";
  if (!violation.entry.empty()) line += " by entry '" + printable(violation.entry) + "'";
  return line + ": " + printable(violation.detail);
}

}  // namespace payloads::check
