#pragma once
// The size and CRC-32 of a file on disk, to tell whether it holds exactly the
// bytes an archive entry would write.
#include <cstdint>
#include <string>

namespace platform {

// Reads the file at path as itself (a link is opened, not followed, and gives
// false) and gives its size and its CRC-32 (zlib's crc32, as ZIP records it).
// expected_size: the read stops (false) as soon as the file is found to be of
// another size, so a large file that cannot match is not read. False when
// the file cannot be opened or read (traced) or is of another size.
bool file_matches_size_and_crc32(const std::string& path, uint64_t expected_size, uint32_t expected_crc32);

}  // namespace platform
