// payload_overlay OUT STUB CARRIAGE (CARRIED WRITTEN VENDOR) x 3
// Writes OUT: the linked program STUB followed by the overlay that carries
// the three payloads, program archive, database archive and driver package
// (install/payload_overlay.h): the header, then the CARRIED files' bytes.
// CARRIAGE is "as-is" (each payload carried as the vendor's file: the three
// names of a payload are the same file) or "zstd" (CARRIED is one zstd frame
// that decodes to WRITTEN, made from the vendor's file VENDOR). The header
// holds each carried file's length and CRC-32, WRITTEN's length and
// VENDOR's. OUT may be STUB itself; it is written under a temporary name and
// then renamed. Run by the build under Wine; exit code 1 and a message on
// stderr when a file cannot be read or written, when STUB carries anything
// after its image (an overlay already, or a symbol table: link it stripped),
// when a zstd payload is no zstd frame, or when the payloads pass the limits
// of the header's 32-bit lengths and offsets: each file below 4 GiB, the
// header and the carried files together below 4 GiB (the message names each
// payload with its length; nothing is written then). The files are copied
// through a buffer of tools::buffer_size() bytes, the CRC-32s taken on the
// way and the header written last in its place, so the memory needed does
// not grow with the payloads.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "install/payload_ids.h"
#include "install/payload_overlay.h"
#include "install/pe_image_end.h"
#include "install/tools/tool_files.h"

namespace {

const char* const kPayloadNames[3] = {"program archive", "database archive", "driver package"};
constexpr char kLimits[] = "; see docs/vendor-payloads.md, \"Limits\"";

int fail(const std::string& message) {
  std::fprintf(stderr, "payload_overlay: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 13) return fail("usage: payload_overlay OUT STUB as-is|zstd (CARRIED WRITTEN VENDOR) x 3");
  const std::string out_path = argv[1];
  tools::InFile stub;
  if (!stub.open(argv[2])) return fail(std::string("cannot read ") + argv[2]);
  std::vector<uint8_t> buffer(tools::buffer_size() < install::kPeHeadersReadSize ? install::kPeHeadersReadSize
                                                                                  : tools::buffer_size());
  const size_t headers = stub.size() < install::kPeHeadersReadSize ? static_cast<size_t>(stub.size())
                                                                    : install::kPeHeadersReadSize;
  if (!stub.read_at(0, buffer.data(), headers)) return fail(std::string("cannot read ") + argv[2]);
  uint64_t image_end = 0;
  if (!install::pe_image_end(buffer.data(), headers, &image_end))
    return fail(std::string(argv[2]) + " is no PE file whose headers this tool reads");
  if (image_end != stub.size())
    return fail(std::string(argv[2]) + " has " + std::to_string(stub.size() - image_end) +
                " bytes after its image (link it stripped, and append payloads only once)");
  buffer.resize(tools::buffer_size());
  const std::string carriage = argv[3];
  if (carriage != "as-is" && carriage != "zstd") return fail("carriage '" + carriage + "' is neither as-is nor zstd");
  const bool zstd = carriage == "zstd";

  // Every length checked against the header's 32-bit fields before anything
  // is written.
  const uint32_t ids[] = {install::kProgramArchiveId, install::kDatabaseArchiveId, install::kDriverPackageId};
  tools::InFile carried[3];
  std::vector<install::OverlayEntry> entries;
  uint64_t total = install::overlay_header_size(3);
  std::string listed;  // each payload with its carried length, for the message on the total
  for (int i = 0; i < 3; ++i) {
    const char* carried_path = argv[4 + 3 * i];
    const char* written = argv[5 + 3 * i];
    const char* vendor = argv[6 + 3 * i];
    const std::string what = std::string("the ") + kPayloadNames[i];
    tools::InFile written_file, vendor_file;
    if (!carried[i].open(carried_path)) return fail(std::string("cannot read ") + carried_path);
    if (!written_file.open(written) || !vendor_file.open(vendor))
      return fail(std::string("cannot read ") + written + " or " + vendor);
    const uint64_t lengths[3] = {carried[i].size(), written_file.size(), vendor_file.size()};
    const char* paths[3] = {carried_path, written, vendor};
    for (int k = 0; k < 3; ++k)
      if (lengths[k] > UINT32_MAX)
        return fail(what + " " + paths[k] + " is " + std::to_string(lengths[k]) +
                    " bytes: the setup holds each payload's length in 32 bits, so every file must stay below "
                    "4 GiB (4294967296 bytes)" + kLimits);
    uint8_t magic[4] = {};
    static const uint8_t kFrameMagic[4] = {0x28, 0xB5, 0x2F, 0xFD};
    if (zstd && (carried[i].size() < 4 || !carried[i].read_at(0, magic, 4) || std::memcmp(magic, kFrameMagic, 4) != 0))
      return fail(std::string(carried_path) + " is no zstd frame");
    total += carried[i].size();
    listed += (i ? ", " : "") + std::string(kPayloadNames[i]) + " " + carried_path + " " +
              std::to_string(carried[i].size()) + " bytes";
    install::OverlayEntry entry;
    entry.id = ids[i];
    entry.length = static_cast<uint32_t>(carried[i].size());
    entry.carriage = zstd ? install::kCarriedZstdFrame : install::kCarriedAsIs;
    entry.written_length = zstd ? static_cast<uint32_t>(written_file.size()) : entry.length;
    entry.listed_length = static_cast<uint32_t>(vendor_file.size());
    entries.push_back(entry);
  }
  if (total > UINT32_MAX)
    return fail("the payloads as carried come to " + std::to_string(total) + " bytes with the header (" + listed +
                "): the setup finds them by 32-bit offsets, so together they must stay below 4 GiB (4294967296 "
                "bytes)" + kLimits);

  // The stub, room for the header, each payload copied with its CRC-32
  // taken on the way, then the header in its place.
  const std::string temp = out_path + ".part";
  tools::OutFile out;
  const std::vector<uint8_t> room(install::overlay_header_size(3), 0);
  bool ok = out.open(temp.c_str()) && tools::copy_range(&stub, 0, stub.size(), &out, &buffer, [](const uint8_t*, size_t) {}) &&
            out.write(room.data(), room.size());
  for (int i = 0; i < 3 && ok; ++i) {
    uLong crc = crc32(0L, Z_NULL, 0);
    ok = tools::copy_range(&carried[i], 0, carried[i].size(), &out, &buffer, [&crc](const uint8_t* data, size_t count) {
      crc = crc32(crc, data, static_cast<uInt>(count));
    });
    entries[i].crc32 = static_cast<uint32_t>(crc);
  }
  const std::string header = ok ? install::encode_overlay_header(&entries) : std::string();
  ok = ok && header.size() == room.size() && out.write_at(stub.size(), header.data(), header.size());
  if (!out.close()) ok = false;
  if (!ok) {
    std::remove(temp.c_str());
    return fail("cannot write " + temp);
  }
  stub.close();
  for (tools::InFile& file : carried) file.close();
  if (!tools::replace_with(temp, out_path)) return fail("cannot rename " + temp + " to " + out_path);
  return 0;
}
