#pragma once
// Whole-file reads and the finishing rename the build tools share (they run
// under Wine at build time, never in the setup).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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
