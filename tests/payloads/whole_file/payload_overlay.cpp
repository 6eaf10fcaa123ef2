// The build's payload_overlay as it was before it streamed: every file read whole
// into memory and the output built whole before it is written. Kept for the
// tests only, as the oracle the streaming tool's output must equal byte for
// byte (tests/payloads/streamed_tools_cases.sh). Its usage is the tool's
// (install/tools/payload_overlay.cpp), and so is its output for payloads within the limits (past them this one
// fails on memory or with a shorter message):
//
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
// when a zstd payload is no zstd frame, or when the payloads do not fit the
// header's 32-bit offsets.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "install/payload_ids.h"
#include "install/payload_integrity.h"
#include "install/payload_overlay.h"
#include "install/pe_image_end.h"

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

bool write_all(FILE* out, const void* data, size_t size) { return std::fwrite(data, 1, size, out) == size; }

// The length of the file at path, or -1.
long long file_length(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  long long length = _fseeki64(f, 0, SEEK_END) == 0 ? _ftelli64(f) : -1;
  std::fclose(f);
  return length;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "payload_overlay: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 13) return fail("usage: payload_overlay OUT STUB as-is|zstd (CARRIED WRITTEN VENDOR) x 3");
  const std::string out_path = argv[1];
  std::vector<uint8_t> stub;
  if (!tools::read_file(argv[2], &stub)) return fail(std::string("cannot read ") + argv[2]);
  uint64_t image_end = 0;
  if (!install::pe_image_end(stub.data(), stub.size(), &image_end))
    return fail(std::string(argv[2]) + " is no PE file whose headers this tool reads");
  if (image_end != stub.size())
    return fail(std::string(argv[2]) + " has " + std::to_string(stub.size() - image_end) +
                " bytes after its image (link it stripped, and append payloads only once)");
  const std::string carriage = argv[3];
  if (carriage != "as-is" && carriage != "zstd") return fail("carriage '" + carriage + "' is neither as-is nor zstd");
  const bool zstd = carriage == "zstd";

  const uint32_t ids[] = {install::kProgramArchiveId, install::kDatabaseArchiveId, install::kDriverPackageId};
  std::vector<std::vector<uint8_t>> payloads(3);
  std::vector<install::OverlayEntry> entries;
  for (int i = 0; i < 3; ++i) {
    const char* carried = argv[4 + 3 * i];
    const char* written = argv[5 + 3 * i];
    const char* vendor = argv[6 + 3 * i];
    if (!tools::read_file(carried, &payloads[i])) return fail(std::string("cannot read ") + carried);
    if (payloads[i].size() > UINT32_MAX) return fail(std::string(carried) + " is 4 GiB or more");
    const long long written_length = file_length(written), vendor_length = file_length(vendor);
    if (written_length < 0 || vendor_length < 0) return fail(std::string("cannot read ") + written + " or " + vendor);
    if (written_length > UINT32_MAX || vendor_length > UINT32_MAX)
      return fail(std::string(written) + " or " + vendor + " is 4 GiB or more");
    static const uint8_t kFrameMagic[4] = {0x28, 0xB5, 0x2F, 0xFD};
    if (zstd && (payloads[i].size() < 4 || std::memcmp(payloads[i].data(), kFrameMagic, 4) != 0))
      return fail(std::string(carried) + " is no zstd frame");
    install::OverlayEntry entry;
    entry.id = ids[i];
    entry.length = static_cast<uint32_t>(payloads[i].size());
    entry.crc32 = install::crc32_of(payloads[i].data(), payloads[i].size());
    entry.carriage = zstd ? install::kCarriedZstdFrame : install::kCarriedAsIs;
    entry.written_length = zstd ? static_cast<uint32_t>(written_length) : entry.length;
    entry.listed_length = static_cast<uint32_t>(vendor_length);
    entries.push_back(entry);
  }
  const std::string header = install::encode_overlay_header(&entries);
  if (header.empty()) return fail("the payloads together are 4 GiB or more");

  const std::string temp = out_path + ".part";
  FILE* out = std::fopen(temp.c_str(), "wb");
  bool ok = out && write_all(out, stub.data(), stub.size()) && write_all(out, header.data(), header.size());
  for (const auto& payload : payloads) ok = ok && write_all(out, payload.data(), payload.size());
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::remove(temp.c_str());
    return fail("cannot write " + temp);
  }
  if (!tools::replace_with(temp, out_path)) return fail("cannot rename " + temp + " to " + out_path);
  return 0;
}
