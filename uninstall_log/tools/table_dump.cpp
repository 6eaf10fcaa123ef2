// table_dump FILE
//
// Prints a table file (such as an install's uninstall.log) as text: the
// header, the fields, then one tab-separated line per counted record with its
// serial and each field, found by its descriptor's offset and width. Texts are
// printed as their GBK bytes; control characters in them as \xNN.
//
// Exit codes: 0 printed (damage after the records is reported as a warning),
// 1 usage, 2 the file cannot be read, 3 the file is not a table file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/table_file.h"
#include "uninstall_log/table_format.h"

using namespace uninstall_log;

namespace {

std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: table_dump FILE\n");
    return 1;
  }
  const char* path = argv[1];
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "table_dump: %s: cannot open the file\n", path);
    return 2;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "table_dump: %s: cannot read the file\n", path);
    return 2;
  }

  ParsedTable t;
  std::string why;
  if (!ParseTable(bytes, &t, &why)) {
    std::fprintf(stderr, "table_dump: %s: not a table file: %s\n", path, why.c_str());
    return 3;
  }

  const TableHeader& h = t.header;
  std::printf("file: %s (%zu bytes)\n", path, bytes.size());
  std::printf("version: %d\n", h.version);
  std::printf("created: %.17g (%s)\n", h.created, platform::OleDateText(h.created).c_str());
  std::printf("records: %d\nnext serial: %d\nrecord length: %d\n", h.count, h.next_serial, h.record_length);
  std::printf("fields: %zu\ndata start: %lld\n", t.fields.size(), static_cast<long long>(t.data_start));
  for (size_t i = 0; i < t.fields.size(); ++i) {
    const FieldDescriptor& f = t.fields[i];
    std::printf("field %zu: %s type %d (%s) offset %d width %d\n", i + 1, Printable(f.name).c_str(), f.type,
                TypeName(f.type), f.offset, FieldByteWidth(f.type, f.width));
  }
  std::printf("serial");
  for (const FieldDescriptor& f : t.fields) std::printf("\t%s", Printable(f.name).c_str());
  std::printf("\n");
  for (const std::string& rec : t.records) {
    std::printf("%d", GetInt32(rec.data()));
    for (const FieldDescriptor& f : t.fields) std::printf("\t%s", Printable(FieldText(rec, f)).c_str());
    std::printf("\n");
  }
  if (t.missing_records > 0)
    std::fprintf(stderr, "warning: the count covers %lld records the file does not hold\n",
                 static_cast<long long>(t.missing_records));
  if (t.trailing_bytes > 0)
    std::fprintf(stderr, "warning: %lld bytes after the last counted record\n",
                 static_cast<long long>(t.trailing_bytes));
  return 0;
}
