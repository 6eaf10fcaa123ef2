// payload_checksums TABLE PROGRAM DATABASE DRIVER
// Writes the checksum table the setup checks its payloads against at start-up
// (install/payload_integrity.h): one row per file, in the order given, for
// the resource ids of the program archive, database archive and driver
// package. Run by the build under Wine; exit code 1 and a message on stderr
// when a file cannot be read or the table cannot be written.
#include <cstdio>
#include <string>
#include <vector>

#include "install/payload_ids.h"
#include "install/payload_integrity.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: payload_checksums TABLE PROGRAM DATABASE DRIVER\n");
    return 1;
  }
  const uint32_t ids[] = {IDR_PROGRAM_ARCHIVE, IDR_DATABASE_ARCHIVE, IDR_DRIVER_PACKAGE};
  std::vector<install::PayloadChecksum> rows;
  for (int i = 0; i < 3; ++i) {
    std::vector<uint8_t> bytes;
    if (!read_file(argv[2 + i], &bytes)) {
      std::fprintf(stderr, "payload_checksums: cannot read %s\n", argv[2 + i]);
      return 1;
    }
    rows.push_back(install::checksum_of(ids[i], bytes.data(), bytes.size()));
  }
  const std::string table = install::encode_checksum_table(rows);
  FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(table.data(), 1, table.size(), out) != table.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "payload_checksums: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
