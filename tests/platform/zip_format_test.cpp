#include "platform/zip_format.h"

#include <gtest/gtest.h>

#include "tests/platform/zip_builder.h"

namespace {

using namespace testing_support;
namespace zip = platform::zip;

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(ZipFormat, ReadsEndRecordAndCentralDirectory) {
  ZipEntry unix_folder = stored("bin", "");
  unix_folder.version_made_by = (3 << 8) | 30;
  unix_folder.external_attributes = 0040755u << 16;
  std::vector<ZipEntry> entries = {folder("程序/"), deflated("程序/说明.txt", std::string(500, 'a')),
                                   stored("x.bin", "12345"), unix_folder};
  entries[2].flags = 1;
  // A comment holding a stray end-record signature must not mislead the search.
  std::string archive = build_zip(entries, std::string("PK\x05\x06", 4) + std::string(30, 'x'));
  zip::EndOfCentralDirectory end;
  ASSERT_TRUE(zip::find_end_record(bytes(archive), archive.size(), &end));
  ASSERT_EQ(end.entry_count, 4);
  ASSERT_LE(end.directory_offset + end.directory_size, archive.size());

  std::vector<zip::CentralEntry> out;
  ASSERT_TRUE(zip::parse_central_directory(bytes(archive) + end.directory_offset, end.directory_size,
                                           end.entry_count, &out));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].name, "程序/");
  EXPECT_TRUE(out[0].is_directory());
  EXPECT_EQ(out[1].name, "程序/说明.txt");
  EXPECT_FALSE(out[1].is_directory());
  EXPECT_EQ(out[1].method, zip::kMethodDeflated);
  EXPECT_EQ(out[1].uncompressed_size, 500u);
  EXPECT_EQ(out[1].crc32, crc32(0, reinterpret_cast<const Bytef*>(entries[1].data.data()), 500));
  EXPECT_EQ(out[1].dos_date, entries[1].dos_date);
  EXPECT_TRUE(out[2].is_encrypted());
  EXPECT_FALSE(out[1].is_encrypted());
  EXPECT_TRUE(out[3].is_directory());  // Unix mode bits only

  // Each entry's local header leads to its data.
  for (const auto& e : out) {
    size_t header = zip::local_header_size(bytes(archive) + e.local_header_offset, archive.size() - e.local_header_offset);
    ASSERT_EQ(header, 30 + e.name.size() + 4) << e.name;
    EXPECT_EQ(zip::local_header_total_size(bytes(archive) + e.local_header_offset, 30), header);
  }
}

TEST(ZipFormat, RejectsDamagedStructures) {
  std::string archive = build_zip({stored("a.txt", "hello"), stored("b.txt", "world")});
  zip::EndOfCentralDirectory end;
  ASSERT_TRUE(zip::find_end_record(bytes(archive), archive.size(), &end));
  std::vector<zip::CentralEntry> out;
  const uint8_t* dir = bytes(archive) + end.directory_offset;
  // Cut short, miscounted, or a wrong signature.
  EXPECT_FALSE(zip::parse_central_directory(dir, end.directory_size - 1, end.entry_count, &out));
  EXPECT_FALSE(zip::parse_central_directory(dir, end.directory_size, 3, &out));
  EXPECT_FALSE(zip::parse_central_directory(dir + 1, end.directory_size - 1, 1, &out));
  // No end record: not a ZIP, too short, or the record itself cut.
  std::string text = "just some text that is long enough to be searched";
  EXPECT_FALSE(zip::find_end_record(bytes(text), text.size(), &end));
  EXPECT_FALSE(zip::find_end_record(bytes(archive), 10, &end));
  EXPECT_FALSE(zip::find_end_record(bytes(archive), archive.size() - 1, &end));
  // A local header cut inside its name, or not a local header at all.
  EXPECT_EQ(zip::local_header_size(bytes(archive), 32), 0u);
  EXPECT_EQ(zip::local_header_size(bytes(archive) + 1, archive.size() - 1), 0u);
  EXPECT_EQ(zip::local_header_total_size(bytes(archive), 29), 0u);
}

TEST(ZipFormat, EntryNamesThatWouldLeaveTheDestinationAreUnsafe) {
  struct Case { std::string name; bool safe; } cases[] = {
      {"a.txt", true},
      {"dir/sub/file.dll", true},
      {"dir/", true},
      {"程序/数据.txt", true},
      {"a..b/c", true},
      {"./a", true},
      {"\xB0\x5C" "a", true},          // GBK character ending in 0x5C: no separator
      {"", false},
      {"..", false},
      {"../x", false},
      {"a/../../x", false},
      {"a\\..\\x", false},
      {"a/..", false},
      {".../x", false},                // Windows trims it to ".."
      {".. /x", false},
      {"/etc/x", false},
      {"\\x", false},
      {"C:x", false},
      {"C:/x", false},
      {"\\\\server\\share\\x", false},
      {"//server/share/x", false},
      {"\\\\?\\C:\\x", false},
      {"\\\\.\\PhysicalDrive0", false},
      {"file.txt:stream", false},
      {"a\nb", false},
      {"NUL", false},                  // devices: the data would go to the device
      {"sub/aux.txt", false},
      {"con", false},
      {"COM1.log", false},
      {"lpt9 .txt", false},
      {"nullable.txt", true},
      {"COM10", true},
      {"console/CONFIG.SYS", true},
  };
  for (const auto& c : cases) EXPECT_EQ(zip::is_safe_entry_name(c.name), c.safe) << c.name;
}

TEST(ZipFormat, SeparatorsBecomeBackslashes) {
  EXPECT_EQ(zip::to_windows_separators("a/b/c/"), "a\\b\\c\\");
  EXPECT_EQ(zip::to_windows_separators("程序/说明"), "程序\\说明");
  EXPECT_EQ(zip::to_windows_separators("noslash"), "noslash");
}

}  // namespace
