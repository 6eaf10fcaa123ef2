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
      {"./a", false},                  // "." ends in a dot: Windows drops the component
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
      {"CONIN$", false},
      {"com0.txt", false},             // documented as reserved with 1 to 9
      {"conout$.txt", false},
      {"COM\xB9", false},              // COM¹ on code page 1252
      // Characters Windows refuses, and names it would change.
      {"a*.txt", false},
      {"a?.txt", false},
      {"a<b", false},
      {"a>b", false},
      {"a|b", false},
      {"a\"b", false},
      {"readme.", false},
      {"readme ", false},
      {"dir./file", false},
      {"dir /file", false},
      {"a//b", false},                 // an empty level; only a folder's final '/' is allowed
      {"a\\\\b", false},
      {". a", true},                   // leading blanks and dots are kept by Windows
  };
  // ASCII names split the same way under every code page.
  for (const auto& c : cases) {
    EXPECT_EQ(zip::is_safe_entry_name(c.name, platform::LeadBytes::gbk()), c.safe) << c.name;
    if (static_cast<unsigned char>(c.name.empty() ? 0 : c.name[0]) < 0x80) {
      EXPECT_EQ(zip::is_safe_entry_name(c.name, platform::LeadBytes::single_byte()), c.safe) << c.name;
    }
  }
}

// Names are GBK on every system: a separator or '|' that is the second byte
// of a GBK character belongs to it (a single-byte code page would read it as
// itself). Whether the bytes are GBK at all is is_gbk_text's question; the
// unpacking asks both (CodePageZipExtract).
TEST(ZipFormat, NamesAreSplitByTheGbkRule) {
  struct Case { std::string name; bool safe_gbk, safe_single; } cases[] = {
      {"\x81\\NUL", true, false},
      {"\x81/NUL", true, false},
      {"\x81\\..\\x", false, false},
      {"\x81\\com1.txt", true, false},
      {"\x81|.txt", true, false},
      {"\xB0\x5C" "a", true, true},
      {"\xB0\x5C", true, true},      // one GBK character; two single bytes, the last a separator ending the name
      {"\x81\x2E", true, false},     // the dot is a second byte by the rule, a trailing dot on its own
      {"\x81", true, true},           // a lead byte at the end stands alone
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zip::is_safe_entry_name(c.name, platform::LeadBytes::gbk()), c.safe_gbk) << c.name;
    EXPECT_EQ(zip::is_safe_entry_name(c.name, platform::LeadBytes::single_byte()), c.safe_single) << c.name;
  }
  struct Gbk { std::string text; bool gbk; } texts[] = {
      {"", true}, {"a.txt", true}, {"\xB3\xCC\xD0\xF2/\xCB\xB5\xC3\xF7.txt", true},  // 程序/说明.txt
      {"\x81\x5C", true}, {"\x81\x40", true}, {"\xFE\xFE", true},
      {"\x81", false},      // a lead byte at the end, alone
      {"\x81/NUL", false},  // 0x2F is no GBK second byte
      {"\x81\x2E", false}, {"\x81\x7F", false}, {"\x81\xFF", false},
      {"a\x80.txt", false}, {"a\xFF.txt", false},  // 0x80 and 0xFF open no GBK character
  };
  for (const auto& t : texts) EXPECT_EQ(platform::is_gbk_text(t.text), t.gbk) << t.text;
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(platform::gbk_lead_bytes().is_lead(static_cast<unsigned char>(c)), c >= 0x81 && c <= 0xFE) << c;
}

TEST(ZipFormat, SeparatorsBecomeBackslashes) {
  const platform::LeadBytes gbk = platform::LeadBytes::gbk(), single = platform::LeadBytes::single_byte();
  EXPECT_EQ(zip::to_windows_separators("a/b/c/", gbk), "a\\b\\c\\");
  EXPECT_EQ(zip::to_windows_separators("程序/说明", gbk), "程序\\说明");
  EXPECT_EQ(zip::to_windows_separators("noslash", gbk), "noslash");
  EXPECT_EQ(zip::to_windows_separators("\x81/x", gbk), "\x81/x");  // the '/' is a trail byte on 936
  EXPECT_EQ(zip::to_windows_separators("\x81/x", single), "\x81\\x");
}

// Each entry's bytes, from its local header to the end of its data, must be
// its own: shared local headers and data running into the next entry or the
// central directory are refused; sound archives get each entry's limit.
TEST(ZipFormat, EntrySpansMustNotOverlap) {
  auto entry = [](uint32_t offset, uint32_t compressed) {
    zip::CentralEntry e;
    e.local_header_offset = offset;
    e.compressed_size = compressed;
    return e;
  };
  std::vector<uint64_t> limits;
  // Two entries of 30 + 10 and 30 + 5 bytes, out of order, then the directory.
  ASSERT_TRUE(zip::plan_entry_limits({entry(40, 5), entry(0, 10)}, 75, 20, 117, &limits));
  EXPECT_EQ(limits, (std::vector<uint64_t>{75, 40}));
  struct Case { const char* what; std::vector<zip::CentralEntry> entries; uint64_t dir_offset, dir_size, size; } bad[] = {
      {"one local header named twice", {entry(0, 10), entry(0, 10)}, 80, 20, 122},
      {"data running into the next header", {entry(0, 11), entry(40, 5)}, 75, 20, 117},
      {"data running into the directory", {entry(0, 50)}, 75, 20, 117},
      {"a header inside the directory", {entry(0, 1), entry(80, 0)}, 75, 20, 117},
      {"data past the end", {entry(0, 100)}, 200, 0, 120},
  };
  for (const Case& c : bad) EXPECT_FALSE(zip::plan_entry_limits(c.entries, c.dir_offset, c.dir_size, c.size, &limits)) << c.what;
  // No entries: nothing to plan.
  EXPECT_TRUE(zip::plan_entry_limits({}, 0, 0, 22, &limits));
  EXPECT_TRUE(limits.empty());
}

}  // namespace
