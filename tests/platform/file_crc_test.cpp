// Whether a file on disk holds exactly an archive entry's bytes.
#include "platform/file_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "platform/files.h"
#include "tests/platform/scratch.h"

namespace {

using testing_support::ScratchFolder;

// zlib's CRC-32 from a start value of 0, the same figure an archive entry records for its data.
uint32_t crc_of(const std::string& bytes) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The size is checked as well as the CRC: "longer entry" keeps the file's true CRC and still
// fails. A missing path or a folder fails even against size 0 and the empty data's CRC, so a file
// that cannot be read never counts as an empty entry.
TEST(FileCrc, MatchesOnlyTheSameSizeAndCrc) {
  ScratchFolder dir;
  const std::string path = dir.path() + "表.MYD";
  const std::string bytes = std::string(200000, 'x') + "end";  // more than one read
  ASSERT_TRUE(platform::write_file(path, {bytes}));
  struct Case {
    const char* name;
    uint64_t size;
    uint32_t crc;
    bool matches;
  } cases[] = {
      {"same bytes", bytes.size(), crc_of(bytes), true},
      {"other CRC", bytes.size(), crc_of(bytes) ^ 1u, false},
      {"longer entry", bytes.size() + 1, crc_of(bytes), false},
      {"shorter entry", bytes.size() - 1, crc_of(bytes.substr(0, bytes.size() - 1)), false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::file_matches_size_and_crc32(path, c.size, c.crc), c.matches) << c.name;
  EXPECT_FALSE(platform::file_matches_size_and_crc32(dir.path() + "missing", 0, crc_of("")));
  EXPECT_FALSE(platform::file_matches_size_and_crc32(dir.path(), 0, crc_of("")));  // a folder
}

}  // namespace
