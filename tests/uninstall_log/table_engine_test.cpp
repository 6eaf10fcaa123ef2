// The seven table operations on real files under Wine: the log's exact bytes,
// value handling, OpenTable's checks and repair, name lookup, the current
// table, and byte locks met from another handle.
#include "uninstall_log/table_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/table_file.h"
#include "table_test_util.h"

using namespace uninstall_log;
using namespace table_test;

namespace {

const char kAlias[] = "安装日志";

class TableEngine : public ::testing::Test {
 protected:
  TableEngine() : dir_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  void TearDown() override { CloseAllTables(); }

  std::string LogPath() const { return dir_ / "uninstall.log"; }

  // Creates a table at path with the log's fields and `records` records, closed.
  void MakeLog(const std::string& path, int records) {
    ASSERT_TRUE(CreateTable(path, LogFields()));
    ASSERT_TRUE(OpenTable(path));
    for (int i = 0; i < records; ++i)
      ASSERT_TRUE(AddRecord({i + 1, "C:\\p\\" + std::to_string(i), 0}));
    CloseTable();
  }

  TempFolder dir_;
};

// The bytes from 112 to 332 of the log, written out by hand.
std::string ExpectedLogDescriptors() {
  std::string b("\x03\0\0\0", 4);  // field count
  auto desc = [&](const char* name, int type, int offset, int width) {
    std::string d(72, '\0');
    d.replace(0, std::char_traits<char>::length(name), name);
    d[20] = static_cast<char>(type);
    d[24] = static_cast<char>(offset & 0xFF);
    d[25] = static_cast<char>(offset >> 8);
    d[28] = static_cast<char>(width & 0xFF);
    d[29] = static_cast<char>(width >> 8);
    b += d;
  };
  desc("id", 3, 4, 0);
  desc("lj", 10, 8, 510);
  desc("lx", 3, 518, 0);
  return b;
}

// The header's creation date as the dump tool shows it: each field with its
// leading zeros. Times are whole binary fractions of a day, exact seconds.
TEST(OleDateText, ZeroPaddedDateAndTime) {
  struct Case { double date; const char* text; } cases[] = {
      {0.0, "1899-12-30 00:00:00"},
      {2.0, "1900-01-01 00:00:00"},
      {36526.0 + 9.0 / 128, "2000-01-01 01:41:15"},
      {45000.5 + 1.0 / 128, "2023-03-15 12:11:15"},
      {-657434.0, "0100-01-01 00:00:00"},
      {2958465.75, "9999-12-31 18:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::OleDateText(c.date), c.text) << c.date;
}

TEST_F(TableEngine, NewLogIsTheExactHeaderAndDescriptors) {
  ASSERT_TRUE(CreateTable(LogPath(), LogFields()));
  const std::string b = ReadBytes(LogPath());
  ASSERT_EQ(b.size(), 332u);
  EXPECT_EQ(b.substr(0, 4), "ZQTF");
  EXPECT_EQ(Int32At(b, 4), 65536);
  EXPECT_EQ(Int32At(b, 16), 0);
  EXPECT_EQ(Int32At(b, 20), 1);
  EXPECT_EQ(Int32At(b, 24), 522);
  EXPECT_EQ(b.substr(28, 84), std::string(84, '\0'));
  EXPECT_EQ(b.substr(112), ExpectedLogDescriptors());
  // Creation time: today's local date as an OLE date, to the whole second.
  double created;
  memcpy(&created, &b[8], 8);
  const double now = platform::LocalTimeAsOleDate();
  EXPECT_GT(created, now - 1.0 / 24);
  EXPECT_LE(created, now);
  const double seconds = created * 86400;
  EXPECT_NEAR(seconds, std::round(seconds), 1e-3);
  // The table is not left open: it can be replaced at once.
  ASSERT_TRUE(CreateTable(LogPath(), LogFields()));
}

TEST_F(TableEngine, PageFiveSequenceWritesTheFirstRecord) {
  const std::string folder = dir_.path();  // ends with a backslash, holds GBK text
  DeleteFileA(LogPath().c_str());
  ASSERT_TRUE(CreateTable(LogPath(), LogFields()));
  ASSERT_TRUE(OpenTable(LogPath(), kAlias));
  ASSERT_TRUE(SelectTable(kAlias));
  ASSERT_TRUE(GoToFirstRecord());
  const int32_t n = RecordCount();
  EXPECT_EQ(n, 0);
  ASSERT_TRUE(AddRecord({static_cast<double>(n + 1), folder, 5}));
  CloseTable(kAlias);

  const std::string b = ReadBytes(LogPath());
  ASSERT_EQ(b.size(), 854u);
  EXPECT_EQ(Int32At(b, 16), 1);
  EXPECT_EQ(Int32At(b, 20), 2);
  EXPECT_EQ(b.substr(112, 220), ExpectedLogDescriptors());
  EXPECT_EQ(Int32At(b, 332), 1);      // serial
  EXPECT_EQ(Int32At(b, 336), 1);      // id
  EXPECT_EQ(b.substr(340, 510), folder + std::string(510 - folder.size(), '\0'));
  EXPECT_EQ(Int32At(b, 850), 5);      // lx
  EXPECT_EQ(RecordCount(), 0);        // closed: no current table
}

TEST_F(TableEngine, ValuesTextWidthKindsAndCounts) {
  MakeLog(LogPath(), 0);
  ASSERT_TRUE(OpenTable(LogPath(), kAlias));
  const std::string t509(509, 'x');
  std::string gbk511 = "a";
  for (int i = 0; i < 255; ++i) gbk511 += "安";
  ASSERT_TRUE(AddRecord({1, t509, 0}));
  ASSERT_TRUE(AddRecord({2, std::string(510, 'y'), 0}));
  ASSERT_TRUE(AddRecord({3, gbk511, 0}));
  ASSERT_TRUE(AddRecord({-2.9, "p", 1}));
  ASSERT_TRUE(AddRecord({7}));                                  // fewer values
  ASSERT_TRUE(AddRecord({8, "q", 9, "extra", 10}));             // more values
  const std::string before = ReadBytes(LogPath());
  EXPECT_FALSE(AddRecord({"9", "p", 0}));                       // id as a text
  EXPECT_FALSE(AddRecord({9, 9, 0}));                           // path as a number
  EXPECT_FALSE(AddRecord({9, "p", true}));                      // boolean into an integer
  EXPECT_EQ(ReadBytes(LogPath()), before);
  EXPECT_EQ(RecordCount(), 6);
  CloseTable();

  const std::string b = ReadBytes(LogPath());
  ASSERT_EQ(b.size(), 332u + 6 * 522);
  auto rec = [&](int i) { return b.substr(332 + 522 * i, 522); };
  EXPECT_EQ(rec(0).substr(8, 510), t509 + '\0');
  EXPECT_EQ(rec(1).substr(8, 510), std::string(510, 'y'));
  EXPECT_EQ(rec(2).substr(8, 510), gbk511.substr(0, 510));  // ends on a lead byte
  EXPECT_EQ(Int32At(rec(3), 4), -2);
  EXPECT_EQ(Int32At(rec(3), 518), 1);
  EXPECT_EQ(Int32At(rec(4), 4), 7);
  EXPECT_EQ(rec(4).substr(8), std::string(514, '\0'));
  EXPECT_EQ(Int32At(rec(5), 518), 9);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Int32At(rec(i), 0), i + 1);
  EXPECT_EQ(Int32At(b, 20), 7);
}

TEST_F(TableEngine, OpenRepairsTrailingBytesAndShortFiles) {
  const std::string trailing = dir_ / "trailing.log", shortened = dir_ / "short.log";
  MakeLog(trailing, 2);
  MakeLog(shortened, 3);
  const std::string two = ReadBytes(trailing);
  WriteBytes(trailing, two + std::string(100, 'z'));
  WriteBytes(shortened, ReadBytes(shortened).substr(0, 332 + 2 * 522 + 100));

  ASSERT_TRUE(OpenTable(trailing));
  EXPECT_EQ(RecordCount(), 2);
  ASSERT_TRUE(OpenTable(shortened));
  EXPECT_EQ(RecordCount(), 2);
  CloseAllTables();
  EXPECT_EQ(ReadBytes(trailing), two);
  std::string s = ReadBytes(shortened);
  ASSERT_EQ(s.size(), 332u + 2 * 522);
  EXPECT_EQ(Int32At(s, 16), 2);
  EXPECT_EQ(Int32At(s, 20), 4);  // the next serial is kept, so serials stay unique

  ASSERT_TRUE(OpenTable(shortened));
  ASSERT_TRUE(AddRecord({3, "new", 0}));
  CloseTable();
  s = ReadBytes(shortened);
  ASSERT_EQ(s.size(), 332u + 3 * 522);
  EXPECT_EQ(Int32At(s, 332 + 2 * 522), 4);
}

TEST_F(TableEngine, RecordWithoutItsCountIsCutByTheNextOpen) {
  // A crash between writing the record and writing the new count leaves the
  // record in the file and the header as it was before the append.
  MakeLog(LogPath(), 1);
  const std::string header_before = ReadBytes(LogPath()).substr(16, 8);
  ASSERT_TRUE(OpenTable(LogPath()));
  ASSERT_TRUE(AddRecord({2, "lost", 0}));
  CloseTable();
  std::string crashed = ReadBytes(LogPath());
  ASSERT_EQ(crashed.size(), 332u + 2 * 522);
  crashed.replace(16, 8, header_before);
  WriteBytes(LogPath(), crashed);

  ASSERT_TRUE(OpenTable(LogPath()));
  EXPECT_EQ(RecordCount(), 1);
  EXPECT_EQ(ReadBytes(LogPath()).size(), 854u);
  ASSERT_TRUE(AddRecord({2, "kept", 0}));
  CloseTable();
  const std::string b = ReadBytes(LogPath());
  ASSERT_EQ(b.size(), 332u + 2 * 522);
  EXPECT_EQ(Int32At(b, 332 + 522), 2);
  EXPECT_EQ(b.substr(332 + 522 + 8, 5), std::string("kept\0", 5));
}

TEST_F(TableEngine, FilesThatAreNotTablesAreRefusedUntouched) {
  std::string good;
  {
    MakeLog(LogPath(), 1);
    good = ReadBytes(LogPath()) + "trailing";  // repair would cut this if it ran
  }
  struct Case { const char* what; std::string bytes; } cases[] = {
      {"text file", "[Setup]\r\nFolder=C:\\Pelmora\\\r\n"},
      {"empty file", ""},
      {"short header", good.substr(0, 100)},
      {"no descriptors", good.substr(0, 200)},
      {"wrong signature", "ZQTX" + good.substr(4)},
      {"newer version", good.substr(0, 4) + std::string("\x01\x00\x01\x00", 4) + good.substr(8)},
      {"bad type code", good.substr(0, 136) + std::string("\x0D\0\0\0", 4) + good.substr(140)},
      {"text width 0", good.substr(0, 216) + std::string(4, '\0') + good.substr(220)},
      {"field count 0", good.substr(0, 112) + std::string(4, '\0') + good.substr(116)},
      // A sound table otherwise; a record this long is never held in memory.
      {"record length above 1 MiB", good.substr(0, 24) + std::string("\x01\x00\x10\x00", 4) + good.substr(28)},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string path = dir_ / ("bad" + std::to_string(i++) + ".log");
    WriteBytes(path, c.bytes);
    EXPECT_FALSE(OpenTable(path)) << c.what;
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.what;
    EXPECT_EQ(RecordCount(), 0) << c.what;  // nothing became current
  }
  EXPECT_FALSE(OpenTable(dir_ / "missing.log"));
  EXPECT_FALSE(OpenTable(""));
  EXPECT_FALSE(OpenTable(LogPath(), "1alias"));
  EXPECT_FALSE(OpenTable(LogPath(), "a b"));
}

// A damaged field count in a large (sparse) file: the descriptor area it
// names is up to gigabytes long. The file is refused as it is, without reading
// past what was read or ending the process; the first count is the most the
// longest record can hold, so its descriptors are read until the first bad one.
TEST_F(TableEngine, HugeFieldCountsInALargeFileAreRefusedUntouched) {
  const int32_t counts[] = {kMaxRecordLength - 4, 25000000, 59652324, 0x7FFFFFFB};
  int i = 0;
  for (const int32_t count : counts) {
    std::string head = EncodeHeader([] {
      TableHeader h;
      h.record_length = kMaxRecordLength;
      return h;
    }());
    char b[4];
    PutInt32(b, count);
    head.append(b, 4);
    FieldDescriptor id;
    id.name = "id";
    id.type = kFieldInt;
    id.offset = 4;
    head += EncodeDescriptor(id);  // a sound first descriptor, zeros after it
    const std::string path = dir_ / ("huge" + std::to_string(i++) + ".log");
    WriteBytes(path, head);
    const int64_t size = std::min<int64_t>(DataStart(count) + 8, int64_t{6} << 30);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = size;
    ASSERT_TRUE(SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h)) << count;  // sparse on Wine
    CloseHandle(h);

    EXPECT_FALSE(OpenTable(path)) << count;
    EXPECT_EQ(RecordCount(), 0) << count;
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ((static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow, size) << count;
    std::ifstream in(path, std::ios::binary);
    std::string start(head.size(), '\0');
    in.read(&start[0], static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, head) << count;
    in.close();
    DeleteFileA(path.c_str());
  }
}

TEST_F(TableEngine, CreateRefusesBadInputAndOpenFiles) {
  EXPECT_FALSE(CreateTable("", LogFields()));
  EXPECT_FALSE(CreateTable(LogPath(), {{"id", 3}, {"ID", 3}}));
  EXPECT_EQ(GetFileAttributesA(LogPath().c_str()), INVALID_FILE_ATTRIBUTES);
  MakeLog(LogPath(), 2);
  ASSERT_TRUE(OpenTable(LogPath()));
  EXPECT_FALSE(CreateTable(LogPath(), LogFields()));  // no exclusive create while it is open
  EXPECT_EQ(RecordCount(), 2);
  CloseTable();
  ASSERT_TRUE(CreateTable(LogPath(), LogFields()));   // replaces the old file
  EXPECT_EQ(ReadBytes(LogPath()).size(), 332u);
}

TEST_F(TableEngine, SameFileCannotBeOpenedTwice) {
  const std::string other = dir_ / "other.log";
  MakeLog(LogPath(), 1);
  MakeLog(other, 2);
  ASSERT_TRUE(OpenTable(LogPath()));
  ASSERT_TRUE(OpenTable(other));
  std::string upper = LogPath();
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  ASSERT_TRUE(SetCurrentDirectoryA(dir_.path().c_str()));
  const bool relative = OpenTable("uninstall.log");
  const bool dotted = OpenTable(dir_ / ".\\sub\\..\\uninstall.log");
  SetCurrentDirectoryA(cwd);
  EXPECT_FALSE(OpenTable(LogPath()));
  EXPECT_FALSE(OpenTable(upper));
  EXPECT_FALSE(relative);
  EXPECT_FALSE(dotted);
  EXPECT_EQ(RecordCount(), 2);  // other.log stays current
}

TEST_F(TableEngine, NameLookupAndCurrentTable) {
  // Tables told apart by their record counts.
  const std::string a = dir_ / "a.log", b = dir_ / "b.log", c = dir_ / "c.log";
  MakeLog(a, 1);
  MakeLog(b, 2);
  MakeLog(c, 3);
  ASSERT_TRUE(OpenTable(a, "B"));       // alias equal to b.log's title
  ASSERT_TRUE(OpenTable(b, "共享"));
  ASSERT_TRUE(OpenTable(c, "共享"));
  EXPECT_EQ(RecordCount(), 3);          // the last opened is current

  struct Case { std::string name; int32_t count; } cases[] = {
      {"共享", 3},     // shared alias: the newest
      {"b", 1},        // aliases before titles, case ignored
      {"C", 3},        // title
      {b, 2},          // full path
      {a, 1},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(SelectTable(k.name)) << k.name;
    EXPECT_EQ(RecordCount(), k.count) << k.name;
  }
  EXPECT_FALSE(SelectTable("nothing"));
  EXPECT_FALSE(SelectTable(""));
  EXPECT_EQ(RecordCount(), 1);          // unchanged

  CloseTable("nothing");                // matches nothing: a stays current
  EXPECT_EQ(RecordCount(), 1);
  ASSERT_TRUE(SelectTable("c"));
  CloseTable("B");                      // closes a.log (by alias), before the current
  EXPECT_EQ(RecordCount(), 3);          // c.log is still current
  CloseTable();                         // the current one
  EXPECT_EQ(RecordCount(), 0);
  EXPECT_FALSE(AddRecord({1, "x", 0}));
  EXPECT_FALSE(GoToFirstRecord());
  ASSERT_TRUE(SelectTable("共享"));     // only b.log is left
  EXPECT_EQ(RecordCount(), 2);
  EXPECT_TRUE(GoToFirstRecord());
  EXPECT_TRUE(AddRecord({2, "y", 1}));  // page 6 style: id = the count
  EXPECT_EQ(RecordCount(), 3);
  CloseTable("b");
  EXPECT_EQ(RecordCount(), 0);
  EXPECT_EQ(Int32At(ReadBytes(b), 16), 3);
}

TEST_F(TableEngine, NothingWorksWithoutACurrentTable) {
  MakeLog(LogPath(), 2);
  const std::string before = ReadBytes(LogPath());
  EXPECT_EQ(RecordCount(), 0);
  EXPECT_FALSE(AddRecord({1, "x", 0}));
  EXPECT_FALSE(GoToFirstRecord());
  // Closing with nothing open, or a name nothing matches, does nothing: the
  // file is untouched and a table opened afterwards stays current.
  CloseTable();
  CloseTable(kAlias);
  EXPECT_EQ(ReadBytes(LogPath()), before);
  ASSERT_TRUE(OpenTable(LogPath()));
  CloseTable(kAlias);
  CloseTable("other.log");
  EXPECT_EQ(RecordCount(), 2);
  EXPECT_TRUE(AddRecord({3, "y", 0}));
  EXPECT_EQ(RecordCount(), 3);
  // The table was open all along: the path cannot be opened a second time.
  EXPECT_FALSE(OpenTable(LogPath()));
  CloseTable();
  EXPECT_EQ(RecordCount(), 0);
  EXPECT_EQ(Int32At(ReadBytes(LogPath()), 16), 3);
}

TEST_F(TableEngine, LocksHeldByAnotherHandle) {
  MakeLog(LogPath(), 2);
  ASSERT_TRUE(OpenTable(LogPath()));
  platform::TableFile other;
  ASSERT_TRUE(other.OpenShared(LogPath()));
  const std::string before = ReadBytes(LogPath());

  // The next record's slot held: AddRecord fails at once, nothing written.
  ASSERT_EQ(other.TryLock(332 + 2 * 522, 1), platform::LockResult::kLocked);
  EXPECT_FALSE(AddRecord({3, "x", 0}));
  EXPECT_EQ(ReadBytes(LogPath()), before);
  EXPECT_EQ(RecordCount(), 2);  // and byte 16 was released
  ASSERT_TRUE(other.Unlock(332 + 2 * 522, 1));

  // The count held: AddRecord fails at once; RecordCount waits for it.
  ASSERT_EQ(other.TryLock(16, 1), platform::LockResult::kLocked);
  EXPECT_FALSE(AddRecord({3, "x", 0}));
  EXPECT_EQ(ReadBytes(LogPath()), before);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.Unlock(16, 1);
  });
  EXPECT_EQ(RecordCount(), 2);
  release.join();

  // Held for longer than RecordCount waits: 0.
  ASSERT_EQ(other.TryLock(16, 1), platform::LockResult::kLocked);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RecordCount(), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
  other.Unlock(16, 1);

  // While a table is open elsewhere with its whole file locked, OpenTable fails.
  CloseTable();
  ASSERT_EQ(other.TryLock(0, 2147483647), platform::LockResult::kLocked);
  EXPECT_FALSE(OpenTable(LogPath()));
  other.Unlock(0, 2147483647);
  EXPECT_TRUE(OpenTable(LogPath()));
  EXPECT_TRUE(AddRecord({3, "x", 0}));
  EXPECT_EQ(RecordCount(), 3);
}

TEST_F(TableEngine, DumpToolPrintsTheLogAndRefusesOtherFiles) {
  MakeLog(LogPath(), 0);
  ASSERT_TRUE(OpenTable(LogPath(), kAlias));
  ASSERT_TRUE(AddRecord({1.0, "C:\\Pelmora\\", 5}));
  ASSERT_TRUE(AddRecord({2, "C:\\Pelmora\\安装\\a.txt", 0}));
  CloseTable();
  const std::string exe = ProgramFolder() + TABLE_DUMP_RELATIVE;
  const std::string out = dir_ / "dump.txt";

  ASSERT_EQ(WaitExitCode(StartProcess("\"" + exe + "\" \"" + LogPath() + "\"", out)), 0);
  const std::string text = ReadBytes(out);
  EXPECT_NE(text.find("records: 2"), std::string::npos) << text;
  EXPECT_NE(text.find("record length: 522"), std::string::npos) << text;
  EXPECT_NE(text.find("field 2: lj type 10 (text) offset 8 width 510"), std::string::npos) << text;
  EXPECT_NE(text.find("serial\tid\tlj\tlx\r\n1\t1\tC:\\Pelmora\\\t5\r\n2\t2\tC:\\Pelmora\\安装\\a.txt\t0\r\n"),
            std::string::npos)
      << text;

  const std::string notes = dir_ / "notes.txt";
  WriteBytes(notes, "not a table at all, just some words in a text file\r\n");
  EXPECT_EQ(WaitExitCode(StartProcess("\"" + exe + "\" \"" + notes + "\"", out)), 3);
  EXPECT_NE(ReadBytes(out).find("not a table file"), std::string::npos);
}

}  // namespace
