#pragma once
// The floor of extraction under this Wine: the least a Win32 unpacker must do
// to put a ZIP archive's entries on disk. Read the central directory, then for
// each entry in order either CreateDirectoryA (one level; the archive carries
// its folder entries) or read its local header, raw-inflate (or copy) its data
// through a 64 KB buffer and WriteFile each filled buffer. No checks beyond
// zlib's own: no CRC, no size or name checks, no time stamps, no attributes.
// The benchmarks set the setup's extraction component against it.
#include <string>

namespace bench {

// Unpacks archive into destination (which ends with a backslash and exists).
// Returns the number of entries written, -1 when the archive cannot be read
// or is one the setup's component refuses before writing (a ZIP64 archive, a
// directory outside the file, entries sharing their bytes).
int floor_unpack(const std::string& archive, const std::string& destination);

}  // namespace bench
