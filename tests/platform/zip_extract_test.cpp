#include "platform/zip_extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/file_entry.h"
#include "platform/files.h"
#include "tests/platform/scratch.h"
#include "tests/platform/zip_builder.h"

namespace {

using namespace testing_support;

// One raised event: its position and current_name() at that moment.
struct Event {
  int position;
  std::string name;
  bool operator==(const Event& o) const { return position == o.position && name == o.name; }
};
std::ostream& operator<<(std::ostream& os, const Event& e) { return os << "(" << e.position << ", " << e.name << ")"; }

// "Normal" attributes: Wine always reports the archive bit, so check that
// none of these is left.
constexpr DWORD kSpecialAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

class ZipExtract : public ::testing::Test {
 protected:
  ZipExtract() {
    zip_.set_entry_done_handler([this](int position) { events_.push_back({position, zip_.current_name()}); });
  }
  // Writes the archive bytes into the scratch folder and extracts them to
  // dest (a folder under the scratch folder unless absolute).
  int run(const std::string& archive_bytes, const std::string& dest = "out\\") {
    std::string archive = dir_.path() + "包.tzp";
    EXPECT_TRUE(platform::write_file(archive, {archive_bytes}));
    return zip_.extract(archive, dest.size() > 1 && dest[1] == ':' ? dest : dir_.path() + dest);
  }
  std::string out(const std::string& rel = "") const { return dir_.path() + "out\\" + rel; }

  ScratchFolder dir_;
  platform::ZipComponent zip_;
  std::vector<Event> events_;
};

TEST_F(ZipExtract, UnpacksStoredDeflatedAndFolderEntriesWithOneEventEach) {
  std::string big(100000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) % 251);  // spans many 16 KB pieces
  ZipEntry described = deflated("程序/late.txt", "sizes follow the data");
  described.flags = 8;
  std::string archive = build_zip({folder("程序/"), stored("程序/说明.txt", "说明文字"), deflated("程序/big.bin", big),
                                   folder("程序/空/"), described, stored("empty.txt", "")});
  ASSERT_EQ(run(archive, "out"), 1);  // no trailing backslash given

  EXPECT_EQ(read_file(out("程序\\说明.txt")), "说明文字");
  EXPECT_EQ(read_file(out("程序\\big.bin")), big);
  EXPECT_EQ(read_file(out("程序\\late.txt")), "sizes follow the data");
  EXPECT_EQ(read_file(out("empty.txt")), "");
  EXPECT_TRUE(is_folder(out("程序\\空")));

  // n + 1 events: one per entry at 100 * i / n, then a closing 100 naming the last.
  std::vector<Event> expected = {
      {0, out("程序\\")},         {16, out("程序\\说明.txt")}, {33, out("程序\\big.bin")},
      {50, out("程序\\空\\")},    {66, out("程序\\late.txt")}, {83, out("empty.txt")},
      {100, out("empty.txt")},
  };
  EXPECT_EQ(events_, expected);
  EXPECT_EQ(zip_.current_name(), out("empty.txt"));
}

TEST_F(ZipExtract, SetsTimesFromTheEntryAndNormalAttributes) {
  ZipEntry e = stored("t.txt", "x");
  e.dos_date = ((2020 - 1980) << 9) | (2 << 5) | 29;  // 2020-02-29
  e.dos_time = (23 << 11) | (59 << 5) | (58 / 2);     // 23:59:58
  ASSERT_EQ(run(build_zip({e})), 1);
  HANDLE h = CreateFileA(out("t.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME written, local;
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
  CloseHandle(h);
  WORD date = 0, time = 0;
  ASSERT_TRUE(FileTimeToLocalFileTime(&written, &local));
  ASSERT_TRUE(FileTimeToDosDateTime(&local, &date, &time));
  EXPECT_EQ(date, e.dos_date);
  EXPECT_EQ(time, e.dos_time);
  EXPECT_EQ(GetFileAttributesA(out("t.txt").c_str()) & kSpecialAttributes, 0u);
}

TEST_F(ZipExtract, ReplacesExistingFilesEvenReadOnlyOnes) {
  ASSERT_TRUE(platform::create_folder_path(out()));
  ASSERT_TRUE(platform::write_file(out("a.txt"), {std::string(5000, 'o')}));
  ASSERT_TRUE(platform::write_file(out("b.txt"), {"old"}));
  ASSERT_TRUE(SetFileAttributesA(out("b.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_EQ(run(build_zip({stored("a.txt", "new"), deflated("b.txt", "newer")})), 1);
  EXPECT_EQ(read_file(out("a.txt")), "new");
  EXPECT_EQ(read_file(out("b.txt")), "newer");
  EXPECT_EQ(GetFileAttributesA(out("b.txt").c_str()) & kSpecialAttributes, 0u);
}

// The keep handler is asked about existing targets only, with the entry's
// size and CRC-32; a kept file is left byte for byte, still has its event,
// and current_kept() tells it from the written ones.
TEST_F(ZipExtract, KeepHandlerLeavesTheFilesItKeepsAndIsAskedOnlyAboutExistingOnes) {
  ASSERT_TRUE(platform::create_folder_path(out()));
  ASSERT_TRUE(platform::write_file(out("kept.txt"), {"the shop's"}));
  ASSERT_TRUE(platform::write_file(out("replaced.txt"), {"old"}));
  std::vector<std::pair<std::string, uint64_t>> asked;
  std::vector<uint32_t> crcs;
  zip_.set_keep_handler([&](const std::string& target, uint64_t size, uint32_t crc) {
    asked.push_back({target, size});
    crcs.push_back(crc);
    return target == out("kept.txt");
  });
  std::vector<std::pair<std::string, bool>> kept_events;
  zip_.set_entry_done_handler([&](int) { kept_events.push_back({zip_.current_name(), zip_.current_kept()}); });
  ASSERT_EQ(run(build_zip({stored("kept.txt", "archive"), deflated("replaced.txt", "newer"), stored("new.txt", "n")})),
            1);
  EXPECT_EQ(read_file(out("kept.txt")), "the shop's");
  EXPECT_EQ(read_file(out("replaced.txt")), "newer");
  EXPECT_EQ(read_file(out("new.txt")), "n");
  const std::vector<std::pair<std::string, uint64_t>> want_asked = {{out("kept.txt"), 7}, {out("replaced.txt"), 5}};
  EXPECT_EQ(asked, want_asked);
  EXPECT_EQ(crcs, (std::vector<uint32_t>{static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("archive"), 7)),
                                         static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("newer"), 5))}));
  const std::vector<std::pair<std::string, bool>> want_events = {
      {out("kept.txt"), true}, {out("replaced.txt"), false}, {out("new.txt"), false}, {out("new.txt"), false}};
  EXPECT_EQ(kept_events, want_events);
}

TEST_F(ZipExtract, EmptyArgumentsOrMissingArchiveGiveMinusOneAndNothingElse) {
  std::string archive = dir_.path() + "a.zip";
  ASSERT_TRUE(platform::write_file(archive, {build_zip({stored("a", "1")})}));
  EXPECT_EQ(zip_.extract("", out()), -1);
  EXPECT_EQ(zip_.extract(archive, ""), -1);
  EXPECT_EQ(zip_.extract(dir_.path() + "missing.zip", out()), -1);
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(is_folder(out()));
}

TEST_F(ZipExtract, NotAZipGivesZeroAndOneEventAtZeroWithEmptyName) {
  struct Case { const char* label; std::string bytes; } cases[] = {
      {"text", "this is a plain text file, not an archive at all"},
      {"empty file", ""},
      {"signature only", "PK\x03\x04"},
      {"end record but wrong start", build_zip({stored("a", "1")}).substr(4).insert(0, "MZ\x90\x00")},
      {"cut before the central directory", build_zip({stored("a.txt", std::string(300, 'a'))}).substr(0, 200)},
  };
  // A previous run's name must not leak into the failure event.
  ASSERT_EQ(run(build_zip({stored("first.txt", "1")})), 1);
  for (const auto& c : cases) {
    events_.clear();
    EXPECT_EQ(run(c.bytes), 0) << c.label;
    EXPECT_EQ(events_, (std::vector<Event>{{0, ""}})) << c.label;
    EXPECT_EQ(zip_.current_name(), "") << c.label;
  }
  EXPECT_TRUE(is_folder(out()));  // the destination is made before the archive is read
}

TEST_F(ZipExtract, DestinationThatCannotBeMadeGivesZero) {
  ASSERT_TRUE(platform::write_file(dir_.path() + "blocker", {"x"}));
  EXPECT_EQ(run(build_zip({stored("a", "1")}), "blocker\\sub\\"), 0);
  EXPECT_EQ(events_, (std::vector<Event>{{0, ""}}));
  DWORD drives = GetLogicalDrives();
  std::string missing;
  for (int i = 25; i >= 3 && missing.empty(); --i)
    if (!(drives & (1u << i))) missing = std::string(1, static_cast<char>('A' + i)) + ":\\dest\\";
  events_.clear();
  EXPECT_EQ(run(build_zip({stored("a", "1")}), missing), 0);
  EXPECT_EQ(events_, (std::vector<Event>{{0, ""}}));
}

// A damaged entry fails the walk: result 0, the entries before it stay, the
// damaged file is not left behind, and the closing event names the last entry
// that was done.
TEST_F(ZipExtract, DamagedEntryFailsTheWalk) {
  std::string text(40000, 'q');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
  ZipEntry bad_crc_stored = stored("bad.txt", "payload");
  bad_crc_stored.corrupt_crc = true;
  ZipEntry bad_crc_deflated = deflated("bad.txt", text);
  bad_crc_deflated.corrupt_crc = true;
  ZipEntry short_stream = deflated("bad.txt", text);  // deflate data cut short
  short_stream.compressed_size_delta = -20;
  ZipEntry encrypted = stored("bad.txt", "secret");
  encrypted.flags = 1;
  ZipEntry unknown_method = stored("bad.txt", "bzip2?");
  unknown_method.method = 12;
  ZipEntry stored_size_mismatch = stored("bad.txt", "abcdef");
  stored_size_mismatch.compressed_size_delta = -2;
  ZipEntry no_parent = stored("nofolder/bad.txt", "x");  // folders above files are not made
  struct Case { const char* label; ZipEntry entry; } cases[] = {
      {"CRC of a stored entry", bad_crc_stored}, {"CRC of a deflated entry", bad_crc_deflated},
      {"truncated deflate data", short_stream},  {"encrypted", encrypted},
      {"unknown method", unknown_method},        {"stored sizes differ", stored_size_mismatch},
      {"missing parent folder", no_parent},
  };
  int k = 0;
  for (const auto& c : cases) {
    events_.clear();
    std::string dest = "out" + std::to_string(k++) + "\\";
    ASSERT_EQ(run(build_zip({stored("good.txt", "ok"), c.entry, stored("after.txt", "x")}), dest), 0) << c.label;
    std::string good = dir_.path() + dest + "good.txt";
    EXPECT_EQ(read_file(good), "ok") << c.label;
    EXPECT_FALSE(is_file(dir_.path() + dest + "bad.txt")) << c.label;
    EXPECT_FALSE(is_file(dir_.path() + dest + "after.txt")) << c.label;
    EXPECT_EQ(events_, (std::vector<Event>{{0, good}, {100, good}})) << c.label;
  }
}

TEST_F(ZipExtract, ArchiveCutAnywhereGivesZero) {
  std::string archive = build_zip({stored("a.txt", "aaaa"), deflated("b.bin", std::string(3000, 'b'))});
  for (size_t length = 0; length < archive.size(); length += 13) {
    events_.clear();
    EXPECT_EQ(run(archive.substr(0, length)), 0) << length;
    EXPECT_EQ(events_, (std::vector<Event>{{0, ""}})) << length;
  }
}

// Each entry's span is planned from the central directory before anything
// is written, so an entry whose data would lie past the end is found then.
TEST_F(ZipExtract, EntryPointingPastTheEndOfTheFileIsRefusedBeforeAnythingIsWritten) {
  std::string archive = build_zip({stored("a.txt", "aaaa"), stored("b.txt", "bbbb")});
  size_t second = archive.find(std::string("PK\x01\x02", 4), archive.find(std::string("PK\x01\x02", 4)) + 4);
  ASSERT_NE(second, std::string::npos);
  archive.replace(second + 42, 4, std::string("\xF0\xFF\xFF\x7F", 4));  // local header offset
  EXPECT_EQ(run(archive), 0);
  EXPECT_FALSE(is_file(out("a.txt")));
  EXPECT_FALSE(is_file(out("b.txt")));
  EXPECT_EQ(events_, (std::vector<Event>{{100, ""}}));
}

TEST_F(ZipExtract, HostileNamesAreRefusedBeforeAnythingIsWritten) {
  const char* names[] = {
      "../escape.txt",     "a/../../escape.txt", "..\\escape.txt",          "/escape.txt",
      "\\escape.txt",      "C:escape.txt",       "C:\\escape.txt",          "\\\\server\\share\\escape.txt",
      "\\\\?\\C:\\escape.txt", "good.txt:stream", "...\\escape.txt",
      // Names Windows refuses or changes: they would fail half-way, or be
      // written under another name than the one recorded.
      "a*.txt", "a?.txt", "a<b.txt", "a>b.txt", "a|b.txt", "a\"b.txt", "readme.", "readme.txt ", "sub./x.txt",
      "sub /x.txt", "./x.txt", "a//b.txt", "CONOUT$", "com\xB9.txt",
  };
  int k = 0;
  for (const char* name : names) {
    events_.clear();
    std::string dest = "deep" + std::to_string(k++) + "\\d\\";
    ASSERT_EQ(run(build_zip({stored("first.txt", "1"), stored(name, "evil")}), dest), 0) << name;
    EXPECT_FALSE(is_file(dir_.path() + dest + "first.txt")) << name;
    EXPECT_FALSE(is_file(dir_.path() + "escape.txt")) << name;
    EXPECT_FALSE(is_file(dir_.path() + "deep" + std::to_string(k - 1) + "\\escape.txt")) << name;
    EXPECT_FALSE(is_file("C:\\escape.txt")) << name;
    EXPECT_EQ(events_, (std::vector<Event>{{100, ""}})) << name;
  }
}

// An entry that fails over an existing file leaves that file as it was (a
// repair installation that meets a damaged archive or a full disk keeps the
// old program), and no temporary file stays behind.
TEST_F(ZipExtract, FailedEntryKeepsTheFileItWouldHaveReplaced) {
  std::string text(40000, 'q');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
  ZipEntry bad_crc = deflated("app.exe", text);
  bad_crc.corrupt_crc = true;
  ZipEntry cut = deflated("app.exe", text);
  cut.compressed_size_delta = -20;
  ZipEntry size_mismatch = stored("app.exe", "abcdef");
  size_mismatch.compressed_size_delta = -2;
  struct Case { const char* label; ZipEntry entry; } cases[] = {
      {"CRC", bad_crc}, {"truncated data", cut}, {"stored sizes differ", size_mismatch}};
  int k = 0;
  for (const auto& c : cases) {
    const std::string dest = "re" + std::to_string(k++) + "\\";
    ASSERT_TRUE(platform::create_folder_path(dir_.path() + dest));
    ASSERT_TRUE(platform::write_file(dir_.path() + dest + "app.exe", {"the installed program"}));
    EXPECT_EQ(run(build_zip({stored("good.txt", "ok"), c.entry}), dest), 0) << c.label;
    EXPECT_EQ(read_file(dir_.path() + dest + "app.exe"), "the installed program") << c.label;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((dir_.path() + dest + "*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<std::string> names;
    do {
      if (data.cFileName[0] != '.') names.push_back(data.cFileName);
    } while (FindNextFileA(h, &data));
    FindClose(h);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"app.exe", "good.txt"})) << c.label;
  }
}

// Many central-directory entries naming one local header: each would unpack
// the same data again, so a small archive could write without end. Refused
// before anything is written.
TEST_F(ZipExtract, EntriesSharingTheirDataAreRefusedBeforeAnythingIsWritten) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 50; ++i) entries.push_back(deflated("copy" + std::to_string(i) + ".bin", std::string(200000, '\0')));
  std::string archive = build_zip(entries);
  const size_t first_local = 0;
  for (size_t at = archive.find(std::string("PK\x01\x02", 4)); at != std::string::npos;
       at = archive.find(std::string("PK\x01\x02", 4), at + 4))
    for (int i = 0; i < 4; ++i) archive[at + 42 + i] = static_cast<char>((first_local >> (8 * i)) & 0xFF);
  // Each entry's sizes and CRC still match the shared data, so only the
  // sharing itself is wrong.
  EXPECT_EQ(run(archive), 0);
  EXPECT_FALSE(is_file(out("copy0.bin")));
  EXPECT_FALSE(is_file(out("copy1.bin")));
  EXPECT_EQ(events_, (std::vector<Event>{{100, ""}}));
}

// Entry names are GBK on every system: 0x81 0x5C is one GBK character (a
// single-byte code page would read a folder "\x81" and the NUL device), a
// Chinese name gets its own characters, and bytes that are not GBK are
// refused like any unsafe name. The file is looked for by its UTF-16 name,
// written out here rather than converted. This suite also runs under an
// en_US locale (code page 1252) and a UTF-8 one (65001); see CMakeLists.txt.
class CodePageZipExtract : public ZipExtract {};

TEST_F(CodePageZipExtract, EntryNamesAreGbkOnEverySystem) {
  struct Case {
    const char* name;
    const wchar_t* wide;  // the file's UTF-16 name below the destination; nullptr: refused
  } cases[] = {
      {"\x81\\NUL", L"\u4E57NUL"},  // the 0x5C is the character's second byte
      {"\x81\\COM1.txt", L"\u4E57COM1.txt"},
      {"\xB3\xCC\xD0\xF2\xCB\xB5\xC3\xF7.txt", L"\u7A0B\u5E8F\u8BF4\u660E.txt"},  // 程序说明.txt
      {"\x81\\..\\..\\escape.txt", nullptr},
      {"\x81\\a.txt:stream", nullptr},
      {"bad\x81", nullptr},
      {"bad\xFF.txt", nullptr},
  };
  int k = 0;
  for (const Case& c : cases) {
    events_.clear();
    const std::string dest = "cp" + std::to_string(k++) + "\\";
    ASSERT_EQ(run(build_zip({stored("first.txt", "1"), stored(c.name, "to the file")}), dest), c.wide ? 1 : 0)
        << c.name << " " << zip_.failure_os_error();
    std::wstring folder(dir_.path().begin(), dir_.path().end());  // the temporary folder's path is ASCII
    folder += std::wstring(dest.begin(), dest.end());
    if (c.wide) {
      WIN32_FIND_DATAW data;
      HANDLE h = FindFirstFileW((folder + c.wide).c_str(), &data);
      ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.name;
      FindClose(h);
      std::string bytes;
      EXPECT_TRUE(platform::read_whole_file(dir_.path() + dest + c.name, &bytes)) << c.name;
      EXPECT_EQ(bytes, "to the file") << c.name;
    } else {
      EXPECT_EQ(GetFileAttributesW((folder + L"first.txt").c_str()), INVALID_FILE_ATTRIBUTES) << c.name;
      EXPECT_EQ(GetFileAttributesW((folder + L"\u4E57").c_str()), INVALID_FILE_ATTRIBUTES) << c.name;
      EXPECT_FALSE(is_file(dir_.path() + "escape.txt")) << c.name;
      EXPECT_EQ(events_, (std::vector<Event>{{100, ""}})) << c.name;
    }
  }
}

TEST_F(ZipExtract, ListArchiveReadsTheCentralDirectory) {
  std::string archive = dir_.path() + "list.zip";
  ASSERT_TRUE(platform::write_file(archive, {build_zip({folder("d/"), deflated("d/f.txt", "hello")})}));
  std::vector<platform::zip::CentralEntry> entries;
  ASSERT_TRUE(platform::list_archive(archive, &entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].is_directory());
  EXPECT_EQ(entries[1].name, "d/f.txt");
  EXPECT_EQ(entries[1].uncompressed_size, 5u);
  ASSERT_TRUE(platform::write_file(archive, {"not a zip"}));
  EXPECT_FALSE(platform::list_archive(archive, &entries));
  EXPECT_FALSE(platform::list_archive(dir_.path() + "missing.zip", &entries));
}

}  // namespace

namespace {

// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A link laid in the destination before the run, in place of a folder at its
// first level or deeper (a database folder keeps the list it inherits, so
// its users may do that while an elevated setup unpacks): the extraction
// stops with 0 at the entry that would go through it, and nothing is written
// where the link points, neither a new file nor a replacement of one there.
TEST_F(ZipExtract, NothingIsWrittenThroughALinkInTheDestination) {
  const std::vector<ZipEntry> archive = {folder("bin/"), stored("bin/mysqld.exe", "server"), folder("data/"),
                                         folder("data/mysql/"), stored("data/mysql/user.MYD", "table"),
                                         stored("data/mysql/old.MYD", "new table")};
  struct Case {
    const char* label;
    const char* link;        // relative to the destination
    const char* stopped_at;  // the last event's name before the closing one ("" none)
  } cases[] = {
      {"first level", "bin", ""},
      {"deeper level", "data\\mysql", "data\\"},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string dest = dir_.path() + "d" + std::to_string(k) + "\\";
    const std::string elsewhere = dir_.path() + "elsewhere" + std::to_string(k++) + "\\";
    ASSERT_TRUE(platform::create_folder_path(dest + "data\\"));
    ASSERT_TRUE(platform::create_folder_path(elsewhere));
    // An existing file where the link points: a repair would replace it.
    ASSERT_TRUE(platform::write_file(elsewhere + "old.MYD", {"theirs"}));
    ASSERT_TRUE(platform::write_file(elsewhere + "mysqld.exe", {"theirs"}));
    ASSERT_TRUE(make_folder_link(dest + c.link, elsewhere.substr(0, elsewhere.size() - 1)));
    events_.clear();
    std::string archive_path = dir_.path() + "包.tzp";
    ASSERT_TRUE(platform::write_file(archive_path, {build_zip(archive)}));
    EXPECT_EQ(zip_.extract(archive_path, dest), 0);
    EXPECT_EQ(names_in(elsewhere), (std::vector<std::string>{"mysqld.exe", "old.MYD"}));
    EXPECT_EQ(read_file(elsewhere + "old.MYD"), "theirs");
    EXPECT_EQ(read_file(elsewhere + "mysqld.exe"), "theirs");
    ASSERT_GE(events_.size(), 1u);
    EXPECT_EQ(events_.back().position, 100);
    EXPECT_EQ(events_.back().name, c.stopped_at[0] ? dest + c.stopped_at : std::string());
    EXPECT_NE(zip_.failure_os_error(), 0u);
  }
}

// Between two entries: a folder the extraction has checked is held until it
// ends, so it can be neither deleted nor renamed (a sharing violation) and
// no link can take its place; and when a folder above the destination is
// renamed and a link laid in its place (Windows refuses that too while a
// folder below is held; Wine allows it), every later file, new or
// replacing one, still goes into the held folders, never through the link.
TEST_F(ZipExtract, AFolderCheckedBetweenTwoEntriesCannotBeSwappedForALink) {
  const std::vector<ZipEntry> archive = {folder("data/"), folder("data/mysql/"), stored("data/mysql/user.MYD", "table"),
                                         stored("data/mysql/old.MYD", "new table")};
  const std::string above = dir_.path() + "above";
  const std::string dest = above + "\\d\\";
  const std::string moved = dir_.path() + "moved";
  // Where the link points: the same names, a file there a repair would replace.
  const std::string elsewhere = dir_.path() + "elsewhere";
  ASSERT_TRUE(platform::create_folder_path(elsewhere + "\\d\\data\\mysql\\"));
  ASSERT_TRUE(platform::write_file(elsewhere + "\\d\\data\\mysql\\old.MYD", {"theirs"}));
  ASSERT_TRUE(platform::create_folder_path(dest + "data\\mysql\\"));
  ASSERT_TRUE(platform::write_file(dest + "data\\mysql\\old.MYD", {"table before"}));
  DWORD remove_error = 0, rename_error = 0;
  bool tried = false, above_swapped = false;
  zip_.set_entry_done_handler([&](int position) {
    events_.push_back({position, zip_.current_name()});
    // Once (a closing event repeats the last entry's name).
    if (tried || zip_.current_name() != dest + "data\\mysql\\") return;
    tried = true;
    const std::string made = dest + "data\\mysql";
    if (!RemoveDirectoryA(made.c_str())) remove_error = GetLastError();
    if (!MoveFileA(made.c_str(), (dir_.path() + "mysql_away").c_str())) rename_error = GetLastError();
    above_swapped = MoveFileA(above.c_str(), moved.c_str()) && make_folder_link(above, elsewhere);
  });
  std::string archive_path = dir_.path() + "包.tzp";
  ASSERT_TRUE(platform::write_file(archive_path, {build_zip(archive)}));
  const int result = zip_.extract(archive_path, dest);
  EXPECT_EQ(remove_error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(rename_error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(names_in(elsewhere + "\\d\\data\\mysql\\"), std::vector<std::string>{"old.MYD"});
  EXPECT_EQ(read_file(elsewhere + "\\d\\data\\mysql\\old.MYD"), "theirs");
  if (!above_swapped) {
    EXPECT_EQ(result, 1) << zip_.failure_os_error();
    EXPECT_EQ(names_in(dest + "data\\mysql\\"), (std::vector<std::string>{"old.MYD", "user.MYD"}));
    EXPECT_EQ(read_file(dest + "data\\mysql\\user.MYD"), "table");
    EXPECT_EQ(read_file(dest + "data\\mysql\\old.MYD"), "new table");
    return;
  }
  // The held folders moved with the folder above: the new file is made in
  // its held folder there. (Wine renames nothing relative to a folder whose
  // path changed, STATUS_OBJECT_TYPE_MISMATCH: the replacement then stops
  // the extraction with its target kept.)
  const std::string written = moved + "\\d\\data\\mysql\\";
  EXPECT_EQ(read_file(written + "user.MYD"), "table");
  EXPECT_EQ(read_file(written + "old.MYD"), result == 1 ? "new table" : "table before");
}

// The same when the destination itself is reached through a link the caller
// named: its real place is where everything goes, and a file already there
// is replaced in place.
TEST_F(ZipExtract, ADestinationNamedThroughALinkIsWrittenAtItsRealPlace) {
  const std::string real = dir_.path() + "real\\";
  ASSERT_TRUE(platform::create_folder_path(real + "sub\\"));
  ASSERT_TRUE(platform::write_file(real + "sub\\a.txt", {"old"}));
  ASSERT_TRUE(make_folder_link(dir_.path() + "named", real.substr(0, real.size() - 1)));
  ASSERT_EQ(run(build_zip({folder("sub/"), stored("sub/a.txt", "new"), stored("b.txt", "b")}), "named\\"), 1);
  EXPECT_EQ(read_file(real + "sub\\a.txt"), "new");
  EXPECT_EQ(read_file(real + "b.txt"), "b");
}

// A destination whose last character's trail byte is 0x5C ("淺" is 9C 5C) and
// entries holding such names: each level is found below the real place as
// itself, not glued to the folder's name.
TEST_F(ZipExtract, TrailBytesThatLookLikeBackslashesStayInsideTheirNames) {
  ASSERT_EQ(run(build_zip({folder("禱/"), stored("禱/淺.txt", "x"), stored("b.txt", "y")}), "程序淺\\"), 1);
  EXPECT_EQ(read_file(dir_.path() + "程序淺\\禱\\淺.txt"), "x");
  EXPECT_EQ(read_file(dir_.path() + "程序淺\\b.txt"), "y");
  EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{"包.tzp", "程序淺"}));
}

// A watched extraction announces every change before it makes it: a folder
// before it exists, a new file before it exists, and an existing file before
// it is replaced, the watcher taking the old one out of the way (a repair
// keeps it to put back); a folder where a file goes is still refused.
class RecordingWatcher : public platform::ExtractWatcher {
 public:
  explicit RecordingWatcher(std::string aside) : aside_(std::move(aside)) {}
  bool before_folder(const std::string& folder) override {
    calls.push_back("F " + folder + (is_folder(folder) ? " exists" : ""));
    return true;
  }
  bool before_new_file(const std::string& path) override {
    calls.push_back("C " + path + (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES ? " exists" : ""));
    return true;
  }
  bool before_replace(const std::string& target) override {
    calls.push_back("A " + target);
    return MoveFileA(target.c_str(), aside_.c_str()) != FALSE;
  }
  std::vector<std::string> calls;

 private:
  std::string aside_;
};

TEST_F(ZipExtract, AWatcherHearsOfEveryChangeBeforeItIsMade) {
  const std::string dest = out();
  ASSERT_TRUE(platform::create_folder_path(dest));
  ASSERT_TRUE(platform::write_file(dest + "app.exe", {"the installed program"}));
  RecordingWatcher watcher(dir_.path() + "kept.exe");
  zip_.set_watcher(&watcher);
  ASSERT_EQ(run(build_zip({folder("bin/"), stored("bin/new.dll", "new"), stored("app.exe", "newer program")})), 1);
  EXPECT_EQ(watcher.calls, (std::vector<std::string>{"F " + dest + "bin\\", "C " + dest + "bin\\new.dll",
                                                      "C " + dest + "app.exe.~0", "A " + dest + "app.exe"}));
  EXPECT_EQ(read_file(dest + "app.exe"), "newer program");
  EXPECT_EQ(read_file(dir_.path() + "kept.exe"), "the installed program");

  // A folder standing where a file goes: the watcher's refusal stops it.
  ASSERT_TRUE(platform::create_folder_path(dest + "lib.dll\\"));
  struct Refusing : RecordingWatcher {
    Refusing() : RecordingWatcher("") {}
    bool before_replace(const std::string&) override { return false; }
  } refusing;
  zip_.set_watcher(&refusing);
  EXPECT_EQ(run(build_zip({stored("lib.dll", "x")})), 0);
  EXPECT_TRUE(is_folder(dest + "lib.dll"));
}
