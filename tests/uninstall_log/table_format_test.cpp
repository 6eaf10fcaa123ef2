// The table file layout as pure code: field rules, names, value conversion,
// repair arithmetic and parsing.
#include "uninstall_log/table_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace uninstall_log;

namespace {

// 1023 text fields of the widest width, then one of last_width: a record of
// 4 + 1023 * 1024 + last_width bytes.
std::vector<FieldSpec> WidestFields(int last_width) {
  std::vector<FieldSpec> specs;
  for (int i = 0; i < 1023; ++i) specs.push_back({"f" + std::to_string(i), kFieldText, kMaxTextWidth});
  specs.push_back({"last", kFieldText, last_width});
  return specs;
}

TEST(TableLayout, FieldRules) {
  struct Case {
    const char* what;
    std::vector<FieldSpec> specs;
    bool ok;
    int fields;
    int record_length;
  } cases[] = {
      {"the log", {{"id", 3}, {"lj", 10, 510}, {"lx", 3}}, true, 3, 522},
      {"no fields", {}, false, 0, 0},
      {"first name empty", {{"", 3}, {"a", 3}}, false, 0, 0},
      {"empty name ends the list", {{"a", 3}, {"", 99}, {"b", 3}}, true, 1, 8},
      {"every type's width", {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6},
                              {"g", 7}, {"h", 8}, {"i", 9}, {"j", 10, 3}, {"k", 11}, {"l", 12}},
       true, 12, 4 + 1 + 2 + 4 + 8 + 4 + 8 + 1 + 8 + 4 + 3 + 4 + 4},
      {"width ignored off text", {{"a", 3, 0}}, true, 1, 8},
      {"type 0", {{"a", 0}}, false, 0, 0},
      {"type 13", {{"a", 13}}, false, 0, 0},
      {"text width 0", {{"a", 10, 0}}, false, 0, 0},
      {"text width 1", {{"a", 10, 1}}, true, 1, 5},
      {"text width 1024", {{"a", 10, 1024}}, true, 1, 1028},
      {"text width 1025", {{"a", 10, 1025}}, false, 0, 0},
      {"16-byte name", {{"abcdefghijklmnop", 3}}, true, 1, 8},
      {"17-byte name", {{"abcdefghijklmnopq", 3}}, false, 0, 0},
      {"Chinese name", {{"路径", 10, 4}}, true, 1, 8},
      {"leading digit", {{"1a", 3}}, false, 0, 0},
      {"bad character", {{"a-b", 3}}, false, 0, 0},
      {"same name other case", {{"Id", 3}, {"iD", 3}}, false, 0, 0},
      {"longest record", WidestFields(1020), true, 1024, kMaxRecordLength},
      {"record one byte too long", WidestFields(1021), false, 0, 0},
  };
  for (const Case& c : cases) {
    TableLayout layout;
    std::string error;
    ASSERT_EQ(BuildLayout(c.specs, &layout, &error), c.ok) << c.what << ": " << error;
    if (!c.ok) continue;
    EXPECT_EQ(layout.fields.size(), static_cast<size_t>(c.fields)) << c.what;
    EXPECT_EQ(layout.record_length, c.record_length) << c.what;
    // Offsets run on from 4 without gaps.
    int32_t offset = 4;
    for (const FieldDescriptor& f : layout.fields) {
      EXPECT_EQ(f.offset, offset) << c.what << " " << f.name;
      offset += FieldByteWidth(f.type, f.width);
    }
  }
}

TEST(TableNames, ValidityCaseAndTitle) {
  EXPECT_TRUE(IsValidName("安装日志", 0));
  EXPECT_TRUE(IsValidName("_x9", 16));
  EXPECT_FALSE(IsValidName("安装日志安装日志安", 16));  // 18 bytes
  EXPECT_FALSE(IsValidName("\xB0", 0));                 // lead byte without its trail
  EXPECT_FALSE(IsValidName("a b", 0));

  const platform::LeadBytes gbk = platform::LeadBytes::gbk(), single = platform::LeadBytes::single_byte();
  EXPECT_TRUE(EqualsIgnoreCase("C:\\Prog\\UNINSTALL.log", "c:\\prog\\uninstall.LOG", gbk));
  // Trail bytes that look like letters belong to different characters...
  EXPECT_FALSE(EqualsIgnoreCase("\x81\x41", "\x81\x61", gbk));
  // ...but are letters of their own on a single-byte code page.
  EXPECT_TRUE(EqualsIgnoreCase("\x81\x41", "\x81\x61", single));
  EXPECT_FALSE(EqualsIgnoreCase("ab", "abc", gbk));

  struct Case { const char* path; const char* title; } titles[] = {
      {"C:\\Pelmora\\uninstall.log", "uninstall"},
      {"C:\\a.b\\name", "name"},
      {"x.tar.gz", "x.tar"},
      {"C:\\dir/日志.log", "日志"},
      {"C:\\\x95\x5C.log", "\x95\x5C"},  // trail byte 0x5C is not a separator
  };
  for (const Case& c : titles) EXPECT_EQ(FileTitle(c.path, gbk), c.title) << c.path;
  EXPECT_EQ(FileTitle("C:\\\x95\x5C.log", single), "");  // 0x5C is a separator there, the dot starts the extension
}

TEST(TableValues, KindMustFitField) {
  struct Case { TableValue v; int type; bool fits; } cases[] = {
      {TableValue(), kFieldInt, true},         {TableValue(), kFieldProcAddress, true},
      {TableValue(1.0), kFieldInt, true},      {TableValue(7), kFieldDouble, true},
      {TableValue(7LL), kFieldByte, true},     {TableValue(1.5f), kFieldShort, true},
      {TableValue("1"), kFieldInt, false},     {TableValue(1), kFieldText, false},
      {TableValue(true), kFieldInt, false},    {TableValue(1), kFieldBool, false},
      {TableValue(true), kFieldBool, true},    {TableValue::DateTime(1), kFieldDateTime, true},
      {TableValue(1.0), kFieldDateTime, false}, {TableValue(1), kFieldProcAddress, false},
      {TableValue("x"), kFieldBytes, false},   {TableValue("x"), kFieldLongText, false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(ValueFitsField(cases[i].v, cases[i].type), cases[i].fits) << "case " << i;
}

// Stores one value in a one-field record and returns the field's bytes.
std::string Stored(const TableValue& v, int type, int width = 0) {
  std::vector<FieldDescriptor> fields(1);
  fields[0].name = "f";
  fields[0].type = type;
  fields[0].offset = 4;
  fields[0].width = width;
  std::string rec;
  EXPECT_TRUE(EncodeRecord(9, fields, 4 + FieldByteWidth(type, width), {v}, &rec));
  EXPECT_EQ(GetInt32(rec.data()), 9);
  return rec.substr(4);
}

TEST(TableValues, NumbersConvertToTheFieldType) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case { TableValue v; int type; std::string bytes; } cases[] = {
      {1.0, kFieldInt, std::string("\x01\x00\x00\x00", 4)},
      {2.9, kFieldInt, std::string("\x02\x00\x00\x00", 4)},
      {-2.9, kFieldInt, std::string("\xFE\xFF\xFF\xFF", 4)},           // toward zero: -2
      {nan, kFieldInt, std::string(4, '\0')},
      {0x12345678, kFieldShort, std::string("\x78\x56", 2)},           // low-order bytes
      {0x12345678, kFieldByte, std::string("\x78", 1)},
      {0x100000001LL, kFieldInt, std::string("\x01\x00\x00\x00", 4)},
      {-1, kFieldInt64, std::string(8, '\xFF')},                       // sign kept
      {static_cast<short>(-2), kFieldInt, std::string("\xFE\xFF\xFF\xFF", 4)},
      {static_cast<unsigned char>(200), kFieldInt, std::string("\xC8\x00\x00\x00", 4)},
      {3, kFieldDouble, std::string("\x00\x00\x00\x00\x00\x00\x08\x40", 8)},
      {1.5, kFieldFloat, std::string("\x00\x00\xC0\x3F", 4)},
      {1e300, kFieldFloat, std::string("\x00\x00\x80\x7F", 4)},        // +inf
      {true, kFieldBool, std::string("\x01", 1)},
      {false, kFieldBool, std::string("\x00", 1)},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(Stored(cases[i].v, cases[i].type), cases[i].bytes) << "case " << i;
}

TEST(TableValues, TextIsCutToTheFieldWidth) {
  // width 4: up to 3 bytes keep their terminator; 4 or more lose it.
  EXPECT_EQ(Stored("ab", kFieldText, 4), std::string("ab\0\0", 4));
  EXPECT_EQ(Stored("abc", kFieldText, 4), std::string("abc\0", 4));
  EXPECT_EQ(Stored("abcd", kFieldText, 4), "abcd");
  EXPECT_EQ(Stored("a安装", kFieldText, 4), "a\xB0\xB2\xD7");  // cut inside a character
  EXPECT_EQ(Stored("", kFieldText, 4), std::string(4, '\0'));
}

TEST(TableRecords, MissingAndExtraValuesAndRefusal) {
  TableLayout layout;
  ASSERT_TRUE(BuildLayout({{"id", 3}, {"lj", 10, 510}, {"lx", 3}}, &layout, nullptr));
  std::string rec;
  ASSERT_TRUE(EncodeRecord(1, layout.fields, 522, {5}, &rec));
  EXPECT_EQ(rec, std::string("\x01\0\0\0\x05\0\0\0", 8) + std::string(514, '\0'));
  ASSERT_TRUE(EncodeRecord(2, layout.fields, 522, {TableValue(), "p", 1, "extra", 4.5}, &rec));
  EXPECT_EQ(rec.size(), 522u);
  EXPECT_EQ(GetInt32(&rec[4]), 0);
  EXPECT_EQ(rec.substr(8, 2), std::string("p\0", 2));
  EXPECT_EQ(GetInt32(&rec[518]), 1);
  rec = "untouched";
  EXPECT_FALSE(EncodeRecord(3, layout.fields, 522, {"1", "p", 0}, &rec));
  EXPECT_EQ(rec, "untouched");
}

TEST(TableRepair, CountAndLength) {
  struct Case { int64_t file_length; int32_t count; int32_t new_count; int64_t new_length; } cases[] = {
      {332, 0, 0, 332},
      {332 + 2 * 522, 2, 2, 332 + 2 * 522},
      {332 + 2 * 522 + 7, 2, 2, 332 + 2 * 522},      // trailing bytes cut
      {332 + 3 * 522, 2, 2, 332 + 2 * 522},          // uncounted record cut
      {332 + 2 * 522 + 100, 3, 2, 332 + 2 * 522},    // count lowered, partial record cut
      {300, 1, 0, 332},                              // short of the data start
  };
  for (const Case& c : cases) {
    Repair r = PlanRepair(c.file_length, 332, 522, c.count);
    EXPECT_EQ(r.count, c.new_count) << c.file_length;
    EXPECT_EQ(r.length, c.new_length) << c.file_length;
  }
}

TEST(TableParse, RoundTripAndRefusals) {
  TableLayout layout;
  ASSERT_TRUE(BuildLayout({{"id", 3}, {"lj", 10, 510}, {"lx", 3}}, &layout, nullptr));
  TableHeader h;
  h.count = 1;
  h.next_serial = 2;
  h.record_length = layout.record_length;
  std::string file = EncodeTableStart(h, layout.fields);
  ASSERT_EQ(file.size(), 332u);
  std::string rec;
  ASSERT_TRUE(EncodeRecord(1, layout.fields, 522, {1, "C:\\装\\", 5}, &rec));
  file += rec + "junk";

  ParsedTable t;
  std::string error;
  ASSERT_TRUE(ParseTable(file, &t, &error)) << error;
  ASSERT_EQ(t.records.size(), 1u);
  EXPECT_EQ(t.trailing_bytes, 4);
  EXPECT_EQ(t.fields[1].name, "lj");
  EXPECT_EQ(FieldText(t.records[0], t.fields[0]), "1");
  EXPECT_EQ(FieldText(t.records[0], t.fields[1]), "C:\\装\\");
  EXPECT_EQ(FieldText(t.records[0], t.fields[2]), "5");

  struct Bad { const char* what; size_t offset; std::string bytes; } bad[] = {
      {"wrong signature", 0, "ZQTG"},
      {"newer version", 4, std::string("\x01\x00\x01\x00", 4)},
      {"count below 0", 16, std::string(4, '\xFF')},
      {"serial below 1", 20, std::string(4, '\0')},
      {"record length 0", 24, std::string(4, '\0')},
      {"record length above 1 MiB", 24, std::string("\x01\x00\x10\x00", 4)},
      {"field count 0", 112, std::string(4, '\0')},
      {"field count past the end", 112, std::string("\x00\x01\x00\x00", 4)},
      {"type 13", 116 + 20, std::string("\x0D\0\0\0", 4)},
      {"text width 0", 188 + 28, std::string(4, '\0')},
      {"negative offset", 260 + 24, std::string(4, '\xFF')},
      {"field past the record", 260 + 24, std::string("\x07\x02\0\0", 4)},  // 519 + 4 > 522
      {"name not terminated", 116, std::string(17, 'a')},
  };
  for (const Bad& b : bad) {
    std::string broken = file;
    broken.replace(b.offset, b.bytes.size(), b.bytes);
    EXPECT_FALSE(ParseTable(broken, &t, &error)) << b.what;
  }
  EXPECT_FALSE(ParseTable(file.substr(0, 111), &t, &error));
  EXPECT_FALSE(ParseTable(file.substr(0, 300), &t, &error));
}

}  // namespace
