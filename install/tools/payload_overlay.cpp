// payload_overlay OUT STUB PROGRAM DATABASE DRIVER
// Writes OUT: the linked program STUB followed by the overlay that carries
// the three payload files (install/payload_overlay.h): the header with each
// file's id, offset, length and CRC-32, then the files' bytes. OUT may be
// STUB itself; it is written under a temporary name and then renamed. Run by
// the build under Wine; exit code 1 and a message on stderr when a file
// cannot be read or written, when STUB carries anything after its image (an
// overlay already, or a symbol table: link it stripped), or when the
// payloads do not fit the header's 32-bit offsets.
#include <cstdio>
#include <string>
#include <vector>

#include "install/payload_ids.h"
#include "install/payload_integrity.h"
#include "install/payload_overlay.h"
#include "install/pe_image_end.h"

namespace {

bool read_file(const char* path, std::vector<uint8_t>* bytes) {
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

bool write_all(FILE* out, const void* data, size_t size) { return std::fwrite(data, 1, size, out) == size; }

int fail(const std::string& message) {
  std::fprintf(stderr, "payload_overlay: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return fail("usage: payload_overlay OUT STUB PROGRAM DATABASE DRIVER");
  const std::string out_path = argv[1];
  std::vector<uint8_t> stub;
  if (!read_file(argv[2], &stub)) return fail(std::string("cannot read ") + argv[2]);
  uint64_t image_end = 0;
  if (!install::pe_image_end(stub.data(), stub.size(), &image_end))
    return fail(std::string(argv[2]) + " is no PE file whose headers this tool reads");
  if (image_end != stub.size())
    return fail(std::string(argv[2]) + " has " + std::to_string(stub.size() - image_end) +
                " bytes after its image (link it stripped, and append payloads only once)");

  const uint32_t ids[] = {install::kProgramArchiveId, install::kDatabaseArchiveId, install::kDriverPackageId};
  std::vector<std::vector<uint8_t>> payloads(3);
  std::vector<install::OverlayEntry> entries;
  for (int i = 0; i < 3; ++i) {
    if (!read_file(argv[3 + i], &payloads[i])) return fail(std::string("cannot read ") + argv[3 + i]);
    if (payloads[i].size() > UINT32_MAX) return fail(std::string(argv[3 + i]) + " is 4 GiB or more");
    install::OverlayEntry entry;
    entry.id = ids[i];
    entry.length = static_cast<uint32_t>(payloads[i].size());
    entry.crc32 = install::crc32_of(payloads[i].data(), payloads[i].size());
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
  // The C library's rename does not replace a file on Windows.
  std::remove(out_path.c_str());
  if (std::rename(temp.c_str(), out_path.c_str()) != 0) return fail("cannot rename " + temp + " to " + out_path);
  return 0;
}
