/*
 * Turns table files into bytes and back: a fixed header, a four-byte field count, one descriptor
 * per field, then fixed-length records whose first four bytes hold a serial. BuildLayout gives
 * each field its offset after that serial, and EncodeTableStart writes header, count and
 * descriptors. DecodeHeader and DecodeDescriptor only pull values out; CheckHeader and
 * CheckDescriptor then return a reason, or an empty string when the values are acceptable.
 * EncodeRecord fills a record from values, PlanRepair shortens a damaged file, ParseTable reads a
 * whole file held in memory, and FieldInt, FieldReal and FieldText read one field back. Every
 * integer is little-endian.
 */
#include "uninstall_log/table_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/float_text.h"
#include "platform/lead_bytes.h"

namespace uninstall_log {

namespace {

// Field names are GBK by the file format, whatever the system's code page.
const platform::LeadBytes kGbk = platform::LeadBytes::gbk();
bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Folds ASCII only, so bytes of 0x80 and above, which GBK characters are made of, pass unchanged.
unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Builds the value from the last byte down, so bytes 01 02 give 0x0201.
uint64_t GetLE(const char* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// Keeps only the low n bytes: 0x1234 with n = 1 writes 0x34, and the high bits are dropped.
void PutLE(char* p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) {
    p[i] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
}

// memcpy copies the bits without the undefined behaviour of reading one type through a pointer to
// another.
uint64_t DoubleBits(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

double BitsDouble(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

float BitsFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// A real as a 64-bit integer: truncation toward zero, NaN as 0, values beyond
// the range clamped (converting them directly would be undefined).
int64_t TruncateReal(double d) {
  if (std::isnan(d)) return 0;
  // The literal rounds to 2^63 as a double, so this test catches every value that static_cast
  // would overflow.
  if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

// A finite double beyond float's range becomes an infinity of the same sign, because converting it
// directly is undefined; NaN and infinities convert as they are.
float ToFloat(double d) {
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
    return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

}  // namespace

// Going through uint32_t makes the sign come from the top bit, so bytes FF FF FF FF read as -1.
int32_t GetInt32(const char* p) { return static_cast<int32_t>(static_cast<uint32_t>(GetLE(p, 4))); }
void PutInt32(char* p, int32_t v) { PutLE(p, static_cast<uint32_t>(v), 4); }

// Records begin right after the last descriptor, so each extra field moves the data start on by
// one kDescriptorSize.
int64_t DataStart(int64_t field_count) { return kFirstDescriptorOffset + kDescriptorSize * field_count; }

// Unknown type codes get width 0; text fields take their own width.
int FieldByteWidth(int type, int text_width) {
  switch (type) {
    case kFieldByte: case kFieldBool: return 1;
    case kFieldShort: return 2;
    case kFieldInt: case kFieldFloat: case kFieldProcAddress: case kFieldBytes: case kFieldLongText: return 4;
    case kFieldInt64: case kFieldDouble: case kFieldDateTime: return 8;
    case kFieldText: return text_width;
    default: return 0;
  }
}

// max_bytes of 0 means no length limit. The first byte may not be a digit, so "_a1" passes and
// "1a" fails; every other byte must be a letter, a digit, '_' or part of a two-byte GBK character.
bool IsValidName(const std::string& name, int max_bytes) {
  if (name.empty()) return false;
  if (max_bytes > 0 && name.size() > static_cast<size_t>(max_bytes)) return false;
  if (IsDigit(static_cast<unsigned char>(name[0]))) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (IsAsciiLetter(c) || IsDigit(c) || c == '_') continue;
    // A GBK character by the platform's one rule: lead 0x81-0xFE, then a
    // trail byte 0x40-0x7E or 0x80-0xFE.
    if (kGbk.char_length(name, i) == 2 && platform::is_gbk_text(name.substr(i, 2))) {
      // Steps over the trail byte, which was already checked with its lead.
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

// Strings of different byte lengths never match. Where rule sees a two-byte character in a, both
// bytes must equal b's exactly; only single-byte ASCII letters compare without case.
bool EqualsIgnoreCase(const std::string& a, const std::string& b, const platform::LeadBytes& rule) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
    if (rule.char_length(a, i) == 2) {
      if (ca != cb || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (Lower(ca) != Lower(cb)) return false;
  }
  return true;
}

// Keeps the last path component without its last extension: "C:\logs\a.b.tbl" gives "a.b".
// Skipping trail bytes stops a GBK trail byte equal to '\\' from being taken as a separator, and
// the dot is reset at each separator, so "C:\x.y\z" gives "z".
std::string FileTitle(const std::string& path, const platform::LeadBytes& rule) {
  size_t name_start = 0, dot = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (rule.char_length(path, i) == 2) {
      ++i;
    } else if (c == '\\' || c == '/' || c == ':') {
      name_start = i + 1;
      dot = std::string::npos;
    } else if (c == '.') {
      dot = i;
    }
  }
  size_t end = dot == std::string::npos ? path.size() : dot;
  return path.substr(name_start, end - name_start);
}

// Offsets start at 4, after the serial: a byte, an int and a text of width 10 get offsets 4, 5 and
// 9 and a record length of 19. error is filled only when given.
bool BuildLayout(const std::vector<FieldSpec>& specs, TableLayout* layout, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (specs.empty()) return fail("no fields");
  TableLayout out;
  int64_t offset = 4;
  for (const FieldSpec& spec : specs) {
    // A spec with an empty name ends the list; it and any specs after it are ignored.
    if (spec.name.empty()) break;
    if (!IsValidName(spec.name, kMaxFieldNameBytes)) return fail("invalid field name '" + spec.name + "'");
    if (spec.type < kFieldByte || spec.type > kFieldLongText) return fail("invalid type code for '" + spec.name + "'");
    if (spec.type == kFieldText && (spec.width < 1 || spec.width > kMaxTextWidth))
      return fail("invalid text width for '" + spec.name + "'");
    for (const FieldDescriptor& f : out.fields)
      if (EqualsIgnoreCase(f.name, spec.name, kGbk)) return fail("duplicate field name '" + spec.name + "'");
    FieldDescriptor f;
    f.name = spec.name;
    f.type = spec.type;
    f.offset = static_cast<int32_t>(offset);
    f.width = spec.type == kFieldText ? spec.width : 0;
    offset += FieldByteWidth(spec.type, spec.width);
    // Checked after every field, so offset always fits int32_t when it is stored.
    if (offset > kMaxRecordLength) return fail("record too long");
    out.fields.push_back(f);
  }
  if (out.fields.empty()) return fail("first field has no name");
  out.record_length = static_cast<int32_t>(offset);
  *layout = std::move(out);
  return true;
}

// Bytes not written here stay zero.
std::string EncodeHeader(const TableHeader& h) {
  std::string b(kHeaderSize, '\0');
  std::memcpy(&b[0], h.signature, 4);
  PutInt32(&b[4], h.version);
  PutLE(&b[8], DoubleBits(h.created), 8);
  PutInt32(&b[kCountOffset], h.count);
  PutInt32(&b[kNextSerialOffset], h.next_serial);
  PutInt32(&b[kRecordLengthOffset], h.record_length);
  return b;
}

// Fails only on a short buffer; the values are not judged here (see CheckHeader).
bool DecodeHeader(const std::string& b, TableHeader* h) {
  if (b.size() < static_cast<size_t>(kHeaderSize)) return false;
  std::memcpy(h->signature, b.data(), 4);
  h->version = GetInt32(&b[4]);
  h->created = BitsDouble(GetLE(&b[8], 8));
  h->count = GetInt32(&b[kCountOffset]);
  h->next_serial = GetInt32(&b[kNextSerialOffset]);
  h->record_length = GetInt32(&b[kRecordLengthOffset]);
  return true;
}

// The first failed check gives the reason. Versions at or below kFormatVersion are all accepted.
std::string CheckHeader(const TableHeader& h) {
  if (std::memcmp(h.signature, kSignature, 4) != 0) return "wrong signature";
  if (h.record_length < 1) return "record length below 1";
  if (h.record_length > kMaxRecordLength) return "record length above 1 MiB";
  if (h.count < 0) return "record count below 0";
  if (h.next_serial < 1) return "next serial below 1";
  if (h.version > kFormatVersion) return "newer format version";
  return "";
}

// At most kDescriptorNameSize - 1 name bytes are copied, so a zero byte always follows the name;
// type, offset and width sit at bytes 20, 24 and 28.
std::string EncodeDescriptor(const FieldDescriptor& f) {
  std::string b(kDescriptorSize, '\0');
  std::memcpy(&b[0], f.name.data(), std::min<size_t>(f.name.size(), kDescriptorNameSize - 1));
  PutInt32(&b[20], f.type);
  PutInt32(&b[24], f.offset);
  PutInt32(&b[28], f.width);
  return b;
}

FieldDescriptor DecodeDescriptor(const char* d) {
  FieldDescriptor f;
  // Only the first kMaxFieldNameBytes + 1 bytes are searched for the terminator; without one
  // there, name_terminated is false and the name is cut at any later zero.
  const void* zero = std::memchr(d, 0, kMaxFieldNameBytes + 1);
  f.name_terminated = zero != nullptr;
  f.name.assign(d, zero ? static_cast<const char*>(zero) - d : kDescriptorNameSize);
  size_t nul = f.name.find('\0');
  if (nul != std::string::npos) f.name.resize(nul);
  f.type = GetInt32(d + 20);
  f.offset = GetInt32(d + 24);
  f.width = GetInt32(d + 28);
  return f;
}

std::string CheckDescriptor(const FieldDescriptor& f, int32_t record_length) {
  if (!f.name_terminated) return "field name not terminated";
  if (f.offset < 0) return "negative field offset";
  if (f.type < kFieldByte || f.type > kFieldLongText) return "invalid type code";
  if (f.type == kFieldText && f.width < 1) return "text width below 1";
  // The sum is taken in 64 bits so that a huge offset cannot wrap. An int at offset 4 needs a
  // record length of at least 8.
  if (static_cast<int64_t>(f.offset) + FieldByteWidth(f.type, f.width) > record_length)
    return "field lies outside the record";
  return "";
}

// The records follow this block, starting at DataStart(fields.size()).
std::string EncodeTableStart(const TableHeader& header, const std::vector<FieldDescriptor>& fields) {
  std::string b = EncodeHeader(header);
  char count[4];
  PutInt32(count, static_cast<int32_t>(fields.size()));
  b.append(count, 4);
  for (const FieldDescriptor& f : fields) b += EncodeDescriptor(f);
  return b;
}

// An absent value fits any field, and any numeric kind fits any numeric field.
bool ValueFitsField(const TableValue& v, int type) {
  if (!v.present()) return true;
  switch (type) {
    case kFieldByte: case kFieldShort: case kFieldInt: case kFieldInt64: case kFieldFloat: case kFieldDouble:
      return v.is_numeric();
    case kFieldBool: return v.kind() == TableValue::Kind::kBool;
    case kFieldDateTime: return v.kind() == TableValue::Kind::kDateTime;
    case kFieldText: return v.kind() == TableValue::Kind::kText;
    default: return false;  // subroutine addresses and companion-file fields take no value
  }
}

// An absent value leaves the bytes zero. Text of width 5 stores "abc" as "abc\0" but "abcdef" as
// "abcde" with no terminator. Reals are truncated for integer fields, and narrow fields keep the
// low bytes: 300 in a byte field stores 44.
void EncodeValue(const TableValue& v, const FieldDescriptor& f, char* dest) {
  if (!v.present()) return;
  if (f.type == kFieldText) {
    size_t n = std::min<size_t>(static_cast<size_t>(f.width), v.text().size() + 1);
    std::memcpy(dest, v.text().c_str(), n);  // c_str() supplies the terminator
    return;
  }
  const bool real = v.is_real();
  const int64_t as_int = real ? TruncateReal(v.real_value()) : v.int_value();
  const double as_real = real ? v.real_value() : static_cast<double>(v.int_value());
  switch (f.type) {
    case kFieldByte: PutLE(dest, static_cast<uint64_t>(as_int), 1); break;
    case kFieldShort: PutLE(dest, static_cast<uint64_t>(as_int), 2); break;
    case kFieldInt: PutLE(dest, static_cast<uint64_t>(as_int), 4); break;
    case kFieldInt64: PutLE(dest, static_cast<uint64_t>(as_int), 8); break;
    case kFieldFloat: PutLE(dest, FloatBits(ToFloat(as_real)), 4); break;
    case kFieldDouble: case kFieldDateTime: PutLE(dest, DoubleBits(as_real), 8); break;
    case kFieldBool: dest[0] = as_int != 0 ? 1 : 0; break;
    default: break;
  }
}

// Values are checked again here, so the function also stands alone. Fields after the last value
// stay zero, and the serial is written only into records of at least four bytes.
bool EncodeRecord(int32_t serial, const std::vector<FieldDescriptor>& fields, int32_t record_length,
                  const std::vector<TableValue>& values, std::string* out) {
  const size_t k = std::min(values.size(), fields.size());
  for (size_t i = 0; i < k; ++i)
    if (!ValueFitsField(values[i], fields[i].type)) return false;
  std::string rec(static_cast<size_t>(record_length), '\0');
  if (record_length >= 4) PutInt32(&rec[0], serial);
  for (size_t i = 0; i < k; ++i) {
    const FieldDescriptor& f = fields[i];
    if (static_cast<int64_t>(f.offset) + FieldByteWidth(f.type, f.width) > record_length) return false;
    EncodeValue(values[i], f, &rec[static_cast<size_t>(f.offset)]);
  }
  *out = std::move(rec);
  return true;
}

// Never raises the count. With data_start 100, record length 10, file length 135 and count 5,
// three records are complete, so the count becomes 3 and the length 130; with count 2 the length
// is 120 and the partial tail is cut. record_length must be at least 1, as CheckHeader requires.
Repair PlanRepair(int64_t file_length, int64_t data_start, int32_t record_length, int32_t count) {
  Repair r{count, 0};
  int64_t complete = file_length > data_start ? (file_length - data_start) / record_length : 0;
  if (complete < count) r.count = static_cast<int32_t>(complete);
  r.length = data_start + static_cast<int64_t>(r.count) * record_length;
  return r;
}

// Unlike the engine's repair, this reports damage and leaves the buffer as it is: records the
// count names but the file lacks go to missing_records, and bytes past the last covered record to
// trailing_bytes.
bool ParseTable(const std::string& file, ParsedTable* t, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (file.size() < static_cast<size_t>(kHeaderSize)) return fail("shorter than a table header");
  DecodeHeader(file, &t->header);
  std::string why = CheckHeader(t->header);
  if (!why.empty()) return fail(why);
  if (file.size() < static_cast<size_t>(kFirstDescriptorOffset)) return fail("no field count");
  int32_t field_count = GetInt32(&file[kFieldCountOffset]);
  if (field_count < 1) return fail("field count below 1");
  t->data_start = DataStart(field_count);
  if (static_cast<int64_t>(file.size()) < t->data_start) return fail("field descriptors cut short");
  t->fields.clear();
  for (int32_t i = 0; i < field_count; ++i) {
    FieldDescriptor f = DecodeDescriptor(&file[kFirstDescriptorOffset + static_cast<size_t>(kDescriptorSize) * i]);
    why = CheckDescriptor(f, t->header.record_length);
    if (!why.empty()) return fail("field " + std::to_string(i + 1) + ": " + why);
    t->fields.push_back(f);
  }
  const int64_t len = static_cast<int64_t>(file.size());
  const int64_t reclen = t->header.record_length;
  // Only whole records count: 35 bytes of data at record length 10 give 3.
  const int64_t present = (len - t->data_start) / reclen;
  const int64_t covered = std::min<int64_t>(present, t->header.count);
  t->records.clear();
  for (int64_t i = 0; i < covered; ++i)
    t->records.push_back(file.substr(static_cast<size_t>(t->data_start + i * reclen), static_cast<size_t>(reclen)));
  t->missing_records = t->header.count - covered;
  t->trailing_bytes = len - (t->data_start + covered * reclen);
  return true;
}

// Byte fields read unsigned and short fields sign-extended, so FF reads as 255 in a byte field and
// FF FF as -1 in a short field; text, real and date fields give 0.
int64_t FieldInt(const std::string& rec, const FieldDescriptor& f) {
  const char* p = rec.data() + f.offset;
  switch (f.type) {
    case kFieldByte: return static_cast<unsigned char>(p[0]);
    case kFieldBool: return p[0];
    case kFieldShort: return static_cast<int16_t>(GetLE(p, 2));
    case kFieldInt: case kFieldProcAddress: case kFieldBytes: case kFieldLongText: return GetInt32(p);
    case kFieldInt64: return static_cast<int64_t>(GetLE(p, 8));
    default: return 0;
  }
}

// Integer kinds are widened through FieldInt.
double FieldReal(const std::string& rec, const FieldDescriptor& f) {
  const char* p = rec.data() + f.offset;
  if (f.type == kFieldFloat) return BitsFloat(static_cast<uint32_t>(GetLE(p, 4)));
  if (f.type == kFieldDouble || f.type == kFieldDateTime) return BitsDouble(GetLE(p, 8));
  return static_cast<double>(FieldInt(rec, f));
}

// Text ends at its first zero byte or at the full width; reals are shown through
// platform::float_text and integers in decimal.
std::string FieldText(const std::string& rec, const FieldDescriptor& f) {
  if (f.type == kFieldText) {
    const char* p = rec.data() + f.offset;
    const void* zero = std::memchr(p, 0, static_cast<size_t>(f.width));
    return std::string(p, zero ? static_cast<const char*>(zero) - p : f.width);
  }
  if (f.type == kFieldFloat || f.type == kFieldDouble || f.type == kFieldDateTime) {
    return platform::float_text(FieldReal(rec, f), 17);
  }
  return std::to_string(FieldInt(rec, f));
}

const char* TypeName(int type) {
  static const char* const names[] = {"byte", "short", "integer", "long integer", "single", "double",
                                      "boolean", "date-time", "subroutine address", "text",
                                      "byte string", "long text"};
  // Codes 1 to 12 map to names by position; any other code is "unknown".
  return type >= 1 && type <= 12 ? names[type - 1] : "unknown";
}

}  // namespace uninstall_log
