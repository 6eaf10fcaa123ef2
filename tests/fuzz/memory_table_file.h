#pragma once
// The table engine's file calls (platform/table_file.h) over files held in
// memory, for the native fuzz target: a file is bytes written so far plus a
// length, the bytes between reading as zeros (a sparse file), so a damaged
// table can claim gigabytes without using them.
#include <cstdint>
#include <map>
#include <string>

namespace memory_files {

struct File {
  std::string bytes;   // the first bytes.size() bytes of the file
  int64_t length = 0;  // at least bytes.size(); zeros after the bytes
  bool operator==(const File& o) const { return bytes == o.bytes && length == o.length; }
};

// The files by path; the engine's OpenShared finds them here.
std::map<std::string, File>& all();

// Writes beyond this offset fail, as on a full disk.
constexpr int64_t kWriteLimit = int64_t{256} << 10;

}  // namespace memory_files
