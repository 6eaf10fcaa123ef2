#pragma once
// The table file's byte layout: header, field descriptors and records, and the
// rules that turn field specs and values into those bytes. Pure code with no
// operating-system calls, so it can be tested alone and built natively.
//
// Layout (all integers little-endian, 32-bit ones signed):
//   0    TableHeader, 112 bytes
//   112  field count, int32 (at least 1)
//   116  one 72-byte FieldDescriptor per field
//   116 + 72 * fields   records of record_length bytes each, serial first
#include <cstdint>
#include <string>
#include <vector>

#include "platform/lead_bytes.h"

namespace uninstall_log {

// The twelve field type codes stored in a descriptor.
enum FieldType : int {
  kFieldByte = 1,         // 1 byte
  kFieldShort = 2,        // 2 bytes
  kFieldInt = 3,          // 4 bytes
  kFieldInt64 = 4,        // 8 bytes
  kFieldFloat = 5,        // 4 bytes, IEEE single
  kFieldDouble = 6,       // 8 bytes, IEEE double
  kFieldBool = 7,         // 1 byte, 0 or 1
  kFieldDateTime = 8,     // 8 bytes, OLE Automation date as a double
  kFieldProcAddress = 9,  // 4 bytes
  kFieldText = 10,        // the declared width, 1 to 1024
  kFieldBytes = 11,       // 4 bytes; content would live in a companion file
  kFieldLongText = 12,    // 4 bytes; content would live in a companion file
};

// One field as CreateTable receives it. width matters only for kFieldText.
struct FieldSpec {
  std::string name;
  int type;
  int width = 20;
};

// One value for AddRecord: nothing (the field stays zero), a number of one of
// the numeric kinds, a boolean, a date-time or a GBK text.
class TableValue {
 public:
  enum class Kind { kNone, kByte, kShort, kInt, kInt64, kFloat, kDouble, kBool, kDateTime, kText };

  TableValue() = default;
  TableValue(unsigned char v) : kind_(Kind::kByte), int_(v) {}
  TableValue(short v) : kind_(Kind::kShort), int_(v) {}
  TableValue(int v) : kind_(Kind::kInt), int_(v) {}
  TableValue(long v) : kind_(Kind::kInt), int_(v) {}
  TableValue(long long v) : kind_(Kind::kInt64), int_(v) {}
  TableValue(float v) : kind_(Kind::kFloat), real_(v) {}
  TableValue(double v) : kind_(Kind::kDouble), real_(v) {}
  TableValue(bool v) : kind_(Kind::kBool), int_(v ? 1 : 0) {}
  TableValue(const char* v) : kind_(Kind::kText), text_(v ? v : "") {}
  TableValue(std::string v) : kind_(Kind::kText), text_(std::move(v)) {}
  // A date-time value: an OLE Automation date (days since 1899-12-30).
  static TableValue DateTime(double ole_date) {
    TableValue v;
    v.kind_ = Kind::kDateTime;
    v.real_ = ole_date;
    return v;
  }

  Kind kind() const { return kind_; }
  bool present() const { return kind_ != Kind::kNone; }
  // True for byte, short, int, int64, float and double.
  bool is_numeric() const { return kind_ >= Kind::kByte && kind_ <= Kind::kDouble; }
  bool is_real() const { return kind_ == Kind::kFloat || kind_ == Kind::kDouble || kind_ == Kind::kDateTime; }
  int64_t int_value() const { return int_; }
  double real_value() const { return real_; }
  const std::string& text() const { return text_; }

 private:
  Kind kind_ = Kind::kNone;
  int64_t int_ = 0;
  double real_ = 0;
  std::string text_;
};

constexpr char kSignature[4] = {'Z', 'Q', 'T', 'F'};
constexpr int32_t kFormatVersion = 0x10000;
constexpr int kHeaderSize = 112;
constexpr int kCountOffset = 16;          // int32 record count, then int32 next serial
constexpr int kNextSerialOffset = 20;
constexpr int kRecordLengthOffset = 24;
constexpr int kFieldCountOffset = 112;
constexpr int kFirstDescriptorOffset = 116;
constexpr int kDescriptorSize = 72;
constexpr int kDescriptorNameSize = 20;
constexpr int kMaxFieldNameBytes = 16;
constexpr int kMaxTextWidth = 1024;
// The longest record a table may have. A record is built whole in memory, and
// every field's descriptor is held while the table is open (at most one field
// per record byte after the serial), so this bounds what creating, opening or
// appending to any file can allocate; a damaged header claiming more is
// refused instead of exhausting a 32-bit process. The log's records are 522.
constexpr int32_t kMaxRecordLength = 1 << 20;

struct TableHeader {
  char signature[4] = {'Z', 'Q', 'T', 'F'};
  int32_t version = kFormatVersion;
  double created = 0;  // OLE Automation date, local time, whole seconds
  int32_t count = 0;
  int32_t next_serial = 1;
  int32_t record_length = 0;
};

struct FieldDescriptor {
  std::string name;  // bytes before the first zero within the 20-byte name area
  int32_t type = 0;
  int32_t offset = 0;
  int32_t width = 0;  // text width for kFieldText, 0 otherwise
  bool name_terminated = true;  // a zero byte lies within the first 17 name bytes
};

// Byte offset of the data: 116 + 72 * field_count.
int64_t DataStart(int64_t field_count);

// Bytes a field of this type occupies in a record; the declared width for a
// text field. 0 for an unknown type code.
int FieldByteWidth(int type, int text_width);

// A field or alias name: letters, digits, underscores and GBK double-byte
// characters, not starting with a digit, at least 1 byte and, when max_bytes
// is above 0, at most max_bytes bytes. Names are GBK by the file format, on
// any system code page, so the GBK rule applies here and not the system's.
bool IsValidName(const std::string& name, int max_bytes);

// Equality ignoring the case of ASCII letters. Double-byte characters by rule
// are compared whole, so their second bytes (which can be ASCII letters) are
// never folded: field names compare by the GBK rule, paths by the system's.
bool EqualsIgnoreCase(const std::string& a, const std::string& b, const platform::LeadBytes& rule);

// The file title of a path: the name after the last folder separator without
// its extension ("C:\\x\\uninstall.log" gives "uninstall"). A second byte
// 0x5C of a double-byte character by rule is not taken for a separator.
std::string FileTitle(const std::string& path, const platform::LeadBytes& rule);

// The fields CreateTable would write, checked. Empty (with *error set) when the
// specs fail the rules: no specs, an empty first name, an invalid name, a type
// outside 1..12, a text width outside 1..1024, two names equal ignoring case,
// or a record longer than kMaxRecordLength. An empty name ends the list
// before it.
struct TableLayout {
  std::vector<FieldDescriptor> fields;
  int32_t record_length = 0;
};
bool BuildLayout(const std::vector<FieldSpec>& specs, TableLayout* layout, std::string* error);

// The bytes from offset 0 to the data start of a new table file.
std::string EncodeTableStart(const TableHeader& header, const std::vector<FieldDescriptor>& fields);

// The 112 header bytes.
std::string EncodeHeader(const TableHeader& header);
// Decodes 112 header bytes (fewer fails).
bool DecodeHeader(const std::string& bytes, TableHeader* header);
// Why a decoded header is not an acceptable table header, or empty when it is:
// wrong signature, record length below 1 or above kMaxRecordLength, count
// below 0, next serial below 1, version above 65536.
std::string CheckHeader(const TableHeader& header);

// The 72 bytes of one descriptor.
std::string EncodeDescriptor(const FieldDescriptor& field);
// Decodes one descriptor from 72 bytes at data[0].
FieldDescriptor DecodeDescriptor(const char* data);
// Why a descriptor is bad, or empty when it is good: no zero byte within the
// first 17 name bytes, a negative offset, a type outside 1..12, a text width
// below 1, or a field that does not fit inside the record.
std::string CheckDescriptor(const FieldDescriptor& field, int32_t record_length);

// Whether a value may be stored in a field of this type: nothing always; a
// numeric value in a numeric field; a boolean in a boolean field; a date-time
// in a date-time field; a text in a text field. Nothing else.
bool ValueFitsField(const TableValue& value, int type);

// Writes value into the field's bytes at dest (FieldByteWidth bytes), which
// the caller has zeroed. Numbers are converted to the field's type: reals to
// integers by truncation toward zero (NaN gives 0, values beyond the 64-bit
// range are clamped), integers to narrower types by keeping their low-order
// bytes. A text is copied for min(width, length + 1) bytes. The value must fit
// the field (ValueFitsField).
void EncodeValue(const TableValue& value, const FieldDescriptor& field, char* dest);

// The bytes of one record: zeros, the serial in the first 4 bytes, then the
// first min(values, fields) present values at their fields' offsets. Fails
// (false) when a present value does not fit its field; out is then untouched.
bool EncodeRecord(int32_t serial, const std::vector<FieldDescriptor>& fields, int32_t record_length,
                  const std::vector<TableValue>& values, std::string* out);

// What OpenTable's repair makes of a file: the count lowered to the number of
// complete records present when that is smaller, and the length that ends the
// file right after the last counted record.
struct Repair {
  int32_t count;
  int64_t length;
};
Repair PlanRepair(int64_t file_length, int64_t data_start, int32_t record_length, int32_t count);

// Little-endian helpers over raw bytes.
int32_t GetInt32(const char* p);
void PutInt32(char* p, int32_t v);

// A whole table file read back, for the dump tool and tests.
struct ParsedTable {
  TableHeader header;
  std::vector<FieldDescriptor> fields;
  int64_t data_start = 0;
  std::vector<std::string> records;  // the complete records the count covers
  int64_t missing_records = 0;       // records the count covers that the file lacks
  int64_t trailing_bytes = 0;        // bytes after the last counted record
};
// Parses a table file's bytes. False with *error set when it is not a table
// file (short, wrong signature, newer version, bad field count or descriptor).
bool ParseTable(const std::string& file, ParsedTable* table, std::string* error);

// A field of a record as text: numbers in decimal (floating-point ones as
// printf's "%.17g" writes them, platform/float_text.h), booleans as 0/1, a
// text up to its first zero byte or its width, and the raw 4-byte value for
// types 9, 11 and 12.
std::string FieldText(const std::string& record, const FieldDescriptor& field);

// The field of a record as an integer (types 1..4, 7, 9, 11, 12) or a text
// (type 10); for tests and readers that know the field's type.
int64_t FieldInt(const std::string& record, const FieldDescriptor& field);
double FieldReal(const std::string& record, const FieldDescriptor& field);

// A short English name of a type code ("integer", "text"), or "unknown".
const char* TypeName(int type);

}  // namespace uninstall_log
