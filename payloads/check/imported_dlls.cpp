/*
 * Lists the DLLs that programs inside ZIP archives import but that neither Windows nor any of the
 * archives supplies. missing_imports first reads each archive's central directory and collects the
 * lowered last name part of every file entry. It then unpacks each .exe, .dll and .ocx entry in
 * turn into one reused buffer through entry_bytes and reads its import names with
 * imported_dll_names, which maps relative addresses through Image. A name is dropped when
 * is_windows_system_dll or that collected set accepts it.
 */
#include "payloads/check/imported_dlls.h"

#include <zlib.h>

#include <set>

#include "platform/zip_format.h"

namespace payloads::check {

namespace {

namespace zip = platform::zip;

// Little-endian reads; the caller must have checked that the two or four bytes lie inside the
// buffer.
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Only the ASCII letters A to Z change; every other byte, including those of 0x80 and above, is
// kept as it is.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A tail longer than the text gives false rather than a negative offset.
bool ends_with(const std::string& text, const char* tail) {
  const std::string t = tail;
  return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// A PE image's sections, to turn relative addresses into file offsets.
struct Image {
  const uint8_t* data;
  size_t size;
  // Set from the COFF header; each section header in the table is 40 bytes long.
  size_t sections = 0;   // offset of the section table
  uint16_t count = 0;

  // The file offset of rva; false when no section holds it.
  bool offset_of(uint32_t rva, size_t* out) const {
    // Section header fields: VirtualSize at +8, VirtualAddress at +12, SizeOfRawData at +16,
    // PointerToRawData at +20.
    for (uint16_t i = 0; i < count; ++i) {
      const uint8_t* s = data + sections + i * 40u;
      const uint32_t virtual_size = read32(s + 8), address = read32(s + 12), raw_size = read32(s + 16),
                     raw = read32(s + 20);
      // The first section whose virtual span holds rva decides, even when rva falls past its raw
      // bytes. For example, with address 0x1000, raw_size 0x200, virtual_size 0x800 and rva
      // 0x1400, the offset 0x400 is at least raw_size, so the result is false and no later section
      // is tried.
      const uint32_t span = virtual_size > raw_size ? virtual_size : raw_size;
      if (rva >= address && rva - address < span) {
        // Summed in 64 bits so that a large PointerToRawData cannot wrap past the size check.
        const uint64_t at = static_cast<uint64_t>(raw) + (rva - address);
        if (rva - address >= raw_size || at >= size) return false;
        *out = static_cast<size_t>(at);
        return true;
      }
    }
    return false;
  }

  // The NUL-terminated ASCII name at rva; empty when it does not read.
  std::string name_at(uint32_t rva) const {
    size_t at = 0;
    if (!offset_of(rva, &at)) return std::string();
    std::string name;
    // Stops at 260 bytes; a name that has no NUL within that limit, or before the end of the
    // buffer, comes back empty.
    for (; at < size && data[at] != 0 && name.size() < 260; ++at) name.push_back(static_cast<char>(data[at]));
    return at < size && data[at] == 0 ? name : std::string();
  }
};

}  // namespace

std::vector<std::string> imported_dll_names(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  // The DOS header is 0x40 bytes long and holds the offset of the PE header at 0x3C.
  if (!data || size < 0x40 || data[0] != 'M' || data[1] != 'Z') return names;
  const uint32_t pe = read32(data + 0x3C);
  // Needs the 4-byte signature "PE\0\0" and the 20-byte COFF header, which holds the section count
  // at +6 and the optional header size at +20.
  if (static_cast<uint64_t>(pe) + 24 > size || read32(data + pe) != 0x00004550) return names;
  const uint16_t section_count = read16(data + pe + 6), optional_size = read16(data + pe + 20);
  const size_t optional = pe + 24;
  // At least two bytes are needed, to read the optional header's magic.
  if (optional + optional_size > size || optional_size < 2) return names;
  const uint16_t magic = read16(data + optional);
  // The data directories start at offset 96 of a PE32 optional header and at 112 of a PE32+ one.
  const size_t directories = optional + (magic == 0x20B ? 112 : 96);  // PE32+ : PE32
  if (magic != 0x10B && magic != 0x20B) return names;
  const size_t sections = optional + optional_size;
  // The 64-bit product keeps a large section count from overflowing the bound.
  if (sections + section_count * 40ull > size) return names;
  Image image{data, size, sections, section_count};
  // Each directory entry is 8 bytes: an RVA, then a size. False when the entry lies past the
  // optional header (the image declares fewer directories) or when its RVA is 0.
  auto directory = [&](int index, uint32_t* rva) {
    const size_t at = directories + index * 8u;
    if (at + 8 > optional + optional_size) return false;
    *rva = read32(data + at);
    return *rva != 0;
  };
  uint32_t rva = 0;
  // Import descriptors: 20 bytes each, the name's RVA at +12, ended by zeros.
  if (directory(1, &rva)) {
    size_t at = 0;
    // At most 4096 descriptors. The walk also stops at the first descriptor that maps to no
    // section or runs past the end of the buffer, keeping the names found so far.
    for (int i = 0; i < 4096 && image.offset_of(rva + i * 20u, &at) && at + 20 <= size; ++i) {
      // A descriptor whose name RVA and FirstThunk (+16) are both zero ends the table.
      if (read32(data + at + 12) == 0 && read32(data + at + 16) == 0) break;
      const std::string name = image.name_at(read32(data + at + 12));
      // Names that do not read are skipped; a name listed twice is returned twice.
      if (!name.empty()) names.push_back(name);
    }
  }
  // Delay-load descriptors: 32 bytes each, the name's RVA at +4.
  if (directory(13, &rva)) {
    size_t at = 0;
    for (int i = 0; i < 4096 && image.offset_of(rva + i * 32u, &at) && at + 32 <= size; ++i) {
      // The delay-load table ends at the first descriptor whose name RVA is zero.
      if (read32(data + at + 4) == 0) break;
      const std::string name = image.name_at(read32(data + at + 4));
      if (!name.empty()) names.push_back(name);
    }
  }
  return names;
}

bool is_windows_system_dll(const std::string& name) {
  static const char* const kSystem[] = {
      "advapi32.dll", "bcrypt.dll",   "cabinet.dll",  "cfgmgr32.dll", "clbcatq.dll",  "comctl32.dll",
      "comdlg32.dll", "crypt32.dll",  "cryptbase.dll", "d3d9.dll",    "dbghelp.dll",  "devobj.dll",
      "difxapi.dll",  "dnsapi.dll",   "dwmapi.dll",   "gdi32.dll",    "gdiplus.dll",  "glu32.dll",
      "hid.dll",      "iphlpapi.dll", "imagehlp.dll", "imm32.dll",    "kernel32.dll", "kernelbase.dll",
      "lz32.dll",     "mfc42.dll",    "mpr.dll",      "msacm32.dll",  "msasn1.dll",   "mscms.dll",
      "msctf.dll",    "msi.dll",      "msimg32.dll",  "msvbvm60.dll", "msvcirt.dll",  "msvcp60.dll",
      "msvcrt.dll",   "mswsock.dll",  "ncrypt.dll",   "netapi32.dll", "newdev.dll",   "normaliz.dll",
      "ntdll.dll",    "odbc32.dll",   "odbccp32.dll", "ole32.dll",    "oleacc.dll",   "oleaut32.dll",
      "oledlg.dll",   "olepro32.dll", "opengl32.dll", "powrprof.dll", "psapi.dll",    "rasapi32.dll",
      "rpcrt4.dll",   "secur32.dll",  "sechost.dll",  "setupapi.dll", "shell32.dll",  "shfolder.dll",
      "shlwapi.dll",  "sspicli.dll",  "urlmon.dll",   "user32.dll",   "userenv.dll",  "usp10.dll",
      "uxtheme.dll",  "version.dll",  "winhttp.dll",  "wininet.dll",  "winmm.dll",    "winspool.drv",
      "wintrust.dll", "wldap32.dll",  "ws2_32.dll",   "wsock32.dll",  "wtsapi32.dll", "msvfw32.dll",
      "avifil32.dll", "d3d11.dll",    "dxgi.dll",     "ddraw.dll",    "dsound.dll",   "dinput8.dll",
      "hhctrl.ocx",   "comsvcs.dll",  "activeds.dll", "authz.dll",    "credui.dll",   "dhcpcsvc.dll",
      "fltlib.dll",   "icmp.dll",     "ktmw32.dll",   "mlang.dll",    "mscoree.dll",  "msdart.dll",
      "ntdsapi.dll",  "pdh.dll",      "resutils.dll", "rstrtmgr.dll", "samlib.dll",   "snmpapi.dll",
      "srvcli.dll",   "tapi32.dll",   "traffic.dll",  "wer.dll",      "winscard.dll", "winsta.dll",
      "wmi.dll",      "wow32.dll",    "xmllite.dll",  "shcore.dll",
  };
  const std::string n = lower(name);
  // compare on a shorter string compares only what it has, so "api" does not match "api-ms-".
  if (n.compare(0, 7, "api-ms-") == 0 || n.compare(0, 7, "ext-ms-") == 0) return true;
  for (const char* system : kSystem)
    if (n == system) return true;
  return false;
}

namespace {

// An entry's bytes, stored or deflated; false when they do not read.
bool entry_bytes(const PayloadSource& archive, const zip::CentralEntry& e, std::vector<uint8_t>* out) {
  const uint64_t header = e.local_header_offset;
  uint8_t fixed[zip::kLocalHeaderFixedSize];
  if (!archive.read(header, sizeof fixed, fixed)) return false;
  // The local header's size, including its own name and extra field; 0 when the fixed bytes are
  // not a valid local header.
  const size_t header_size = zip::local_header_total_size(fixed, sizeof fixed);
  if (header_size == 0 || header + header_size + e.compressed_size > archive.size()) return false;
  // A program larger than 256 MB is no program the setup carries.
  if (e.uncompressed_size > (256u << 20) || e.compressed_size > (256u << 20)) return false;
  std::vector<uint8_t> stored(e.compressed_size);
  if (!stored.empty() && !archive.read(header + header_size, stored.size(), stored.data())) return false;
  if (e.method == zip::kMethodStored) {
    out->swap(stored);
    return true;
  }
  if (e.method != zip::kMethodDeflated) return false;
  // The output is sized to the declared uncompressed size, and one inflate call with Z_FINISH must
  // fill it exactly.
  out->assign(e.uncompressed_size, 0);
  z_stream stream = {};
  // A window of -15 means raw deflate with no zlib header, as ZIP stores it.
  if (inflateInit2(&stream, -15) != Z_OK) return false;
  stream.next_in = stored.data();
  stream.avail_in = static_cast<uInt>(stored.size());
  stream.next_out = out->data();
  stream.avail_out = static_cast<uInt>(out->size());
  const int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  // Data that is truncated, corrupt or longer than declared does not reach Z_STREAM_END with
  // total_out equal to the size, so it gives false.
  return result == Z_STREAM_END && stream.total_out == out->size();
}

bool entries_of(const PayloadSource& archive, std::vector<zip::CentralEntry>* entries) {
  const uint64_t size = archive.size();
  // Reads only the last bytes of the archive, no more than the search span, to find the end
  // record.
  const size_t tail = size < zip::kEndRecordSearchSpan ? static_cast<size_t>(size) : zip::kEndRecordSearchSpan;
  std::vector<uint8_t> bytes(tail);
  if (!archive.read(size - tail, tail, bytes.data())) return false;
  zip::EndOfCentralDirectory end;
  if (!zip::find_end_record(bytes.data(), bytes.size(), &end)) return false;
  // The central directory must lie wholly inside the archive before it is allocated and read.
  if (static_cast<uint64_t>(end.directory_offset) + end.directory_size > size) return false;
  bytes.assign(end.directory_size, 0);
  if (!bytes.empty() && !archive.read(end.directory_offset, bytes.size(), bytes.data())) return false;
  return zip::parse_central_directory(bytes.data(), bytes.size(), end.entry_count, entries);
}

// The last part of an entry name, lowered ("bin/LIBMYSQL.dll" -> "libmysql.dll").
std::string base_name(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return lower(slash == std::string::npos ? name : name.substr(slash + 1));
}

}  // namespace

std::vector<MissingImport> missing_imports(const std::vector<const PayloadSource*>& archives) {
  std::vector<std::vector<zip::CentralEntry>> all(archives.size());
  std::set<std::string> present;
  for (size_t a = 0; a < archives.size(); ++a) {
    // An archive that is null or does not read contributes no entries; it is not an error.
    if (!archives[a] || !entries_of(*archives[a], &all[a])) all[a].clear();
    for (const zip::CentralEntry& e : all[a])
      if (!e.is_directory()) present.insert(base_name(e.name));
  }
  std::vector<MissingImport> missing;
  std::set<std::pair<std::string, std::string>> seen;
  // Reused for every entry, so only one program's bytes are held at a time.
  std::vector<uint8_t> bytes;
  for (size_t a = 0; a < archives.size(); ++a) {
    for (const zip::CentralEntry& e : all[a]) {
      const std::string name = lower(e.name);
      // Encrypted entries cannot be unpacked, so they are passed over with the directories and
      // other file types.
      if (e.is_directory() || e.is_encrypted() ||
          !(ends_with(name, ".exe") || ends_with(name, ".dll") || ends_with(name, ".ocx")))
        continue;
      if (!entry_bytes(*archives[a], e, &bytes)) continue;
      for (const std::string& dll : imported_dll_names(bytes.data(), bytes.size())) {
        if (is_windows_system_dll(dll) || present.count(lower(dll))) continue;
        // The key is the program's raw name and the lowered DLL name, so one DLL imported under
        // two spellings is reported once, in its first spelling.
        if (seen.insert({e.name, lower(dll)}).second) missing.push_back({e.name, dll});
      }
    }
  }
  return missing;
}

}  // namespace payloads::check
