// The rules payload_check applies before embedding, on the real payloads and
// on small hand-made archives that each break one rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "payloads/check/payload_rules.h"

namespace {

using payloads::check::PayloadKind;
using payloads::check::Violation;

struct Entry {
  std::string name;
  uint16_t method = 0;
  uint16_t flags = 0;
  std::string data = "";
};

void put16(std::string* s, uint16_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>(v >> 8));
}
void put32(std::string* s, uint32_t v) {
  put16(s, static_cast<uint16_t>(v & 0xFFFF));
  put16(s, static_cast<uint16_t>(v >> 16));
}

// A ZIP of the entries in the order given: local headers with their data,
// central directory, end record. CRCs are left 0: the rules do not read them.
std::string make_zip(const std::vector<Entry>& entries) {
  std::string out, central;
  for (const Entry& e : entries) {
    uint32_t offset = static_cast<uint32_t>(out.size());
    uint32_t attributes = (!e.name.empty() && e.name.back() == '/') ? 0x10 : 0x20;
    put32(&out, 0x04034b50);
    put16(&out, 20); put16(&out, e.flags); put16(&out, e.method);
    put16(&out, 0); put16(&out, 0); put32(&out, 0);
    put32(&out, static_cast<uint32_t>(e.data.size())); put32(&out, static_cast<uint32_t>(e.data.size()));
    put16(&out, static_cast<uint16_t>(e.name.size())); put16(&out, 0);
    out += e.name + e.data;

    put32(&central, 0x02014b50);
    put16(&central, 20); put16(&central, 20); put16(&central, e.flags); put16(&central, e.method);
    put16(&central, 0); put16(&central, 0); put32(&central, 0);
    put32(&central, static_cast<uint32_t>(e.data.size())); put32(&central, static_cast<uint32_t>(e.data.size()));
    put16(&central, static_cast<uint16_t>(e.name.size())); put16(&central, 0); put16(&central, 0);
    put16(&central, 0); put16(&central, 0); put32(&central, attributes); put32(&central, offset);
    central += e.name;
  }
  uint32_t directory_offset = static_cast<uint32_t>(out.size());
  out += central;
  put32(&out, 0x06054b50);
  put16(&out, 0); put16(&out, 0);
  put16(&out, static_cast<uint16_t>(entries.size())); put16(&out, static_cast<uint16_t>(entries.size()));
  put32(&out, static_cast<uint32_t>(central.size())); put32(&out, directory_offset);
  put16(&out, 0);
  return out;
}

std::vector<Entry> six_root_files() {
  std::vector<Entry> entries;
  for (const char* name : payloads::check::kRootFiles) entries.push_back({name, 0, 0, "MZ"});
  return entries;
}

std::vector<Violation> check(const std::string& bytes, PayloadKind kind) {
  return payloads::check::check_payload(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kind);
}

std::string all(const std::vector<Violation>& found) {
  std::string text;
  for (const Violation& v : found) text += payloads::check::describe(v) + "\n";
  return text;
}

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PayloadRules, AcceptTheEmbeddedPayloads) {
  std::string program = read_whole(PAYLOAD_PROGRAM_ARCHIVE_FILE);
  std::string database = read_whole(PAYLOAD_DATABASE_ARCHIVE_FILE);
  std::string driver = read_whole(PAYLOAD_DRIVER_PACKAGE_FILE);
  ASSERT_GT(program.size(), 0u);
  ASSERT_GT(database.size(), 0u);
  ASSERT_GT(driver.size(), 0u);
  EXPECT_EQ(all(check(program, PayloadKind::ProgramArchive)), "");
  EXPECT_EQ(all(check(database, PayloadKind::DatabaseArchive)), "");
  EXPECT_EQ(all(check(driver, PayloadKind::DriverPackage)), "");
  // The database archive lacks the program's root files; the kinds differ.
  EXPECT_NE(all(check(database, PayloadKind::ProgramArchive)), "");
  EXPECT_NE(all(check(program, PayloadKind::DriverPackage)), "");
}

TEST(PayloadRules, AcceptSoundArchives) {
  // GBK folder and file names, including a character whose trail byte is
  // '\' (0x95 0x5C) at the root: it is not a folder separator.
  std::vector<Entry> gbk = six_root_files();
  gbk.push_back({"\xB1\xA8\xB1\xED/"});                      // 报表/
  gbk.push_back({"\xB1\xA8\xB1\xED/\xD4\xC2\xB1\xA8.grf"});  // 报表/月报.grf
  gbk.push_back({"\x95\x5C.txt", 8, 0, "x"});
  // Windows matches names without regard to ASCII case.
  std::vector<Entry> cased = six_root_files();
  cased[0].name = "PELMORA_SYSTEM.EXE";
  cased.push_back({"Help/"});
  cased.push_back({"HELP/Images/"});
  cased.push_back({"help/images/a.png"});
  // A UTF-8 flag on an ASCII-only name changes nothing.
  std::vector<Entry> utf8_ascii = six_root_files();
  utf8_ascii.push_back({"readme.txt", 0, 0x0800});

  for (const auto& entries : {gbk, cased, utf8_ascii})
    EXPECT_EQ(all(check(make_zip(entries), PayloadKind::ProgramArchive)), "");

  // A database archive needs no root files.
  EXPECT_EQ(all(check(make_zip({{"bin/"}, {"bin/mysqld.exe"}, {"data/"}, {"my.ini"}}),
                      PayloadKind::DatabaseArchive)),
            "");
}

struct BadCase {
  const char* what;
  std::vector<Entry> extra;  // added after the six root files
  const char* rule;
  const char* entry;  // the entry the message must name
};

TEST(PayloadRules, RefuseOneArchivePerRuleNamingRuleAndEntry) {
  const BadCase cases[] = {
      {"file before its folder", {{"Help/a.htm"}, {"Help/"}}, payloads::check::kRuleFolderOrder, "Help/a.htm"},
      {"middle level missing", {{"a/"}, {"a/b/c.txt"}}, payloads::check::kRuleFolderOrder, "a/b/c.txt"},
      {"folder entry before its own parent", {{"x/y/"}, {"x/"}}, payloads::check::kRuleFolderOrder, "x/y/"},
      {"GBK folder missing", {{"\xB1\xA8\xB1\xED/a.grf"}}, payloads::check::kRuleFolderOrder,
       "\xB1\xA8\xB1\xED/a.grf"},
      {"backslash as separator", {{"sub\\x.dll"}}, payloads::check::kRuleFolderOrder, "sub\\x.dll"},
      {"bzip2", {{"big.dat", 12}}, payloads::check::kRuleMethods, "big.dat"},
      {"encrypted", {{"secret.dat", 8, 0x0001}}, payloads::check::kRuleNoEncryption, "secret.dat"},
      {"parent reference", {{"../evil.dll"}}, payloads::check::kRuleSafeNames, "../evil.dll"},
      {"drive letter", {{"C:/evil.dll"}}, payloads::check::kRuleSafeNames, "C:/evil.dll"},
      {"UTF-8 name", {{"\xE6\x8A\xA5.txt", 0, 0x0800}}, payloads::check::kRuleGbkNames, "\xE6\x8A\xA5.txt"},
      // One name on Windows: a first installation keeps one, a repair the other.
      {"names differing in ASCII case", {{"README-DUP.TXT"}, {"readme-dup.txt"}}, payloads::check::kRuleUniqueNames,
       "readme-dup.txt"},
      {"root file twice", {{"pelmora_system.EXE"}}, payloads::check::kRuleUniqueNames, "pelmora_system.EXE"},
      {"'\\' and '/' alike", {{"sub/"}, {"sub/a.txt"}, {"SUB\\A.TXT"}}, payloads::check::kRuleUniqueNames,
       "SUB\\A.TXT"},
      {"a file and a folder", {{"data"}, {"DATA/"}}, payloads::check::kRuleUniqueNames, "DATA/"},
      {"folder entry twice", {{"Help/"}, {"help/"}}, payloads::check::kRuleUniqueNames, "help/"},
      {"GBK names, ASCII case aside",
       {{"\xB1\xA8\xB1\xED/"}, {"\xB1\xA8\xB1\xED/A.grf"}, {"\xB1\xA8\xB1\xED/a.GRF"}},
       payloads::check::kRuleUniqueNames, "\xB1\xA8\xB1\xED/a.GRF"},
      // Names Windows refuses or changes: they would fail half-way through an
      // installation, or land under another name than the log records.
      {"wildcard", {{"a*.txt"}}, payloads::check::kRuleSafeNames, "a*.txt"},
      {"question mark", {{"a?.txt"}}, payloads::check::kRuleSafeNames, "a?.txt"},
      {"less than", {{"a<b.txt"}}, payloads::check::kRuleSafeNames, "a<b.txt"},
      {"greater than", {{"a>b.txt"}}, payloads::check::kRuleSafeNames, "a>b.txt"},
      {"bar", {{"a|b.txt"}}, payloads::check::kRuleSafeNames, "a|b.txt"},
      {"quote", {{"a\"b.txt"}}, payloads::check::kRuleSafeNames, "a\"b.txt"},
      {"trailing dot", {{"readme."}}, payloads::check::kRuleSafeNames, "readme."},
      {"trailing blank", {{"readme.txt "}}, payloads::check::kRuleSafeNames, "readme.txt "},
      {"folder with a trailing dot", {{"docs./"}}, payloads::check::kRuleSafeNames, "docs./"},
      {"device name", {{"aux.h"}}, payloads::check::kRuleSafeNames, "aux.h"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Entry> entries = six_root_files();
    entries.insert(entries.end(), c.extra.begin(), c.extra.end());
    std::vector<Violation> found = check(make_zip(entries), PayloadKind::ProgramArchive);
    ASSERT_EQ(found.size(), 1u) << all(found);
    EXPECT_EQ(found[0].rule, c.rule);
    EXPECT_EQ(found[0].entry, c.entry);
  }
}

// Entries whose bytes overlap: a central directory of many entries naming
// one local header unpacks its data again for each (a small archive that
// writes gigabytes), and a local header longer than its neighbour allows
// reads the next entry as data.
TEST(PayloadRules, RefuseEntriesThatShareTheirBytes) {
  std::vector<Entry> entries = six_root_files();
  entries.push_back({"a.txt", 0, 0, "x"});
  entries.push_back({"b.txt", 0, 0, "y"});
  const std::string sound = make_zip(entries);
  ASSERT_EQ(all(check(sound, PayloadKind::ProgramArchive)), "");
  // The offsets of a.txt's local header and of b.txt's central header.
  size_t a_header = std::string::npos, b_central = std::string::npos;
  for (size_t at = sound.find("PK"); at != std::string::npos; at = sound.find("PK", at + 1)) {
    if (sound.compare(at, 4, std::string("PK\x03\x04", 4)) == 0 && sound.compare(at + 30, 5, "a.txt") == 0) a_header = at;
    if (sound.compare(at, 4, std::string("PK\x01\x02", 4)) == 0 && sound.compare(at + 46, 5, "b.txt") == 0) b_central = at;
  }
  ASSERT_NE(a_header, std::string::npos);
  ASSERT_NE(b_central, std::string::npos);

  std::string shared = sound;  // b.txt names a.txt's local header
  for (int i = 0; i < 4; ++i) shared[b_central + 42 + i] = static_cast<char>((a_header >> (8 * i)) & 0xFF);
  std::vector<Violation> found = check(shared, PayloadKind::ProgramArchive);
  ASSERT_EQ(found.size(), 1u) << all(found);
  EXPECT_EQ(found[0].rule, payloads::check::kRuleZipLayout);

  std::string long_header = sound;  // a.txt's extra field reaches into b.txt
  long_header[a_header + 28] = 10;
  found = check(long_header, PayloadKind::ProgramArchive);
  ASSERT_EQ(found.size(), 1u) << all(found);
  EXPECT_EQ(found[0].rule, payloads::check::kRuleZipLayout);
  EXPECT_EQ(found[0].entry, "a.txt");
}

TEST(PayloadRules, RefuseAProgramArchiveWithoutEachRootFile) {
  for (size_t missing = 0; missing < 6; ++missing) {
    std::vector<Entry> entries = six_root_files();
    std::string name = entries[missing].name;
    SCOPED_TRACE(name);
    entries.erase(entries.begin() + missing);
    entries.push_back({"sub/"});
    entries.push_back({"sub/" + name});   // in a folder does not count
    entries.push_back({name + "x"});      // nor a longer name
    std::vector<Violation> found = check(make_zip(entries), PayloadKind::ProgramArchive);
    ASSERT_EQ(found.size(), 1u) << all(found);
    EXPECT_EQ(found[0].rule, payloads::check::kRuleRootFiles);
    EXPECT_EQ(found[0].entry, name);
  }
  // A folder entry of that name is no file either.
  std::vector<Entry> entries = six_root_files();
  entries[3].name = "BarCode.dll/";
  std::vector<Violation> found = check(make_zip(entries), PayloadKind::ProgramArchive);
  ASSERT_EQ(found.size(), 1u) << all(found);
  EXPECT_EQ(found[0].entry, "BarCode.dll");
}

TEST(PayloadRules, RefuseWhatIsNoZipOrNoPackage) {
  std::string good = make_zip(six_root_files());
  std::string no_header = "MZ" + good.substr(2);
  std::string cut = good.substr(0, good.size() - 30);  // end record gone
  std::string bad_offset = good;
  bad_offset[good.size() - 3] = '\x7F';                // directory offset far past the end
  std::string stray_local = good;
  stray_local[good.find(std::string("PK\3\4", 4), 4)] = 'X';  // second entry's local header broken

  for (const std::string& bytes : {std::string(), std::string("PK"), no_header, cut, bad_offset, stray_local}) {
    std::vector<Violation> found = check(bytes, PayloadKind::DatabaseArchive);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].rule, payloads::check::kRuleZipLayout) << all(found);
  }
  EXPECT_EQ(all(check(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest", 12), PayloadKind::DriverPackage)), "");
  std::vector<Violation> found = check(good, PayloadKind::DriverPackage);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].rule, payloads::check::kRuleInstallerPackage);
}

// ZIP64 records or markers in any of the places that make an archive ZIP64:
// the setup's unpacking reads 32-bit fields only.
TEST(PayloadRules, RefuseZip64ArchivesByEachMark) {
  const std::string good = make_zip(six_root_files());
  const size_t end = good.size() - 22;  // the end record, no comment
  const size_t central = good.find(std::string("PK\1\2", 4));
  struct Mark {
    const char* what;
    size_t at;
    std::string bytes;
  };
  const Mark marks[] = {
      {"entry count 0xFFFF", end + 8, std::string("\xFF\xFF\xFF\xFF", 4)},
      {"directory size 0xFFFFFFFF", end + 12, std::string("\xFF\xFF\xFF\xFF", 4)},
      {"directory offset 0xFFFFFFFF", end + 16, std::string("\xFF\xFF\xFF\xFF", 4)},
      {"an entry's size 0xFFFFFFFF", central + 24, std::string("\xFF\xFF\xFF\xFF", 4)},
      {"an entry's offset 0xFFFFFFFF", central + 42, std::string("\xFF\xFF\xFF\xFF", 4)},
  };
  for (const Mark& m : marks) {
    SCOPED_TRACE(m.what);
    std::string bytes = good;
    bytes.replace(m.at, m.bytes.size(), m.bytes);
    std::vector<Violation> found = check(bytes, PayloadKind::ProgramArchive);
    ASSERT_EQ(found.size(), 1u) << all(found);
    EXPECT_EQ(found[0].rule, payloads::check::kRuleZipLayout);
    EXPECT_NE(found[0].detail.find("ZIP64"), std::string::npos) << found[0].detail;
  }
  // A ZIP64 end-record locator right before the end record.
  std::string locator("PK\6\7", 4);
  locator.append(16, '\0');
  std::string with_locator = good;
  with_locator.insert(end, locator);
  std::vector<Violation> found = check(with_locator, PayloadKind::ProgramArchive);
  ASSERT_EQ(found.size(), 1u) << all(found);
  EXPECT_NE(found[0].detail.find("ZIP64"), std::string::npos) << found[0].detail;
}

// An archive of 3.5 GB whose entry data is never there: the rules read its
// headers only, so payload_check needs no memory for a payload's data.
TEST(PayloadRules, ReadOnlyTheHeadersOfALargeArchive) {
  class Virtual : public payloads::check::PayloadSource {
   public:
    explicit Virtual(uint32_t data_size) : data_size_(data_size) {
      const std::string name = "big.bin";
      put32(&head_, 0x04034b50);
      put16(&head_, 20); put16(&head_, 0); put16(&head_, 0); put16(&head_, 0); put16(&head_, 0); put32(&head_, 0);
      put32(&head_, data_size); put32(&head_, data_size);
      put16(&head_, static_cast<uint16_t>(name.size())); put16(&head_, 0);
      head_ += name;
      put32(&tail_, 0x02014b50);
      put16(&tail_, 20); put16(&tail_, 20); put16(&tail_, 0); put16(&tail_, 0);
      put16(&tail_, 0); put16(&tail_, 0); put32(&tail_, 0);
      put32(&tail_, data_size); put32(&tail_, data_size);
      put16(&tail_, static_cast<uint16_t>(name.size())); put16(&tail_, 0); put16(&tail_, 0);
      put16(&tail_, 0); put16(&tail_, 0); put32(&tail_, 0x20); put32(&tail_, 0);
      tail_ += name;
      const uint32_t directory_size = static_cast<uint32_t>(tail_.size());
      put32(&tail_, 0x06054b50);
      put16(&tail_, 0); put16(&tail_, 0); put16(&tail_, 1); put16(&tail_, 1);
      put32(&tail_, directory_size); put32(&tail_, static_cast<uint32_t>(head_.size() + data_size));
      put16(&tail_, 0);
    }
    uint64_t size() const override { return head_.size() + uint64_t{data_size_} + tail_.size(); }
    bool read(uint64_t offset, size_t count, uint8_t* out) const override {
      if (offset > size() || count > size() - offset) return false;
      read_ += count;
      for (size_t i = 0; i < count; ++i) {
        const uint64_t at = offset + i;
        const uint64_t data_end = head_.size() + uint64_t{data_size_};
        out[i] = at < head_.size() ? static_cast<uint8_t>(head_[at])
                 : at < data_end   ? 0
                                   : static_cast<uint8_t>(tail_[at - data_end]);
      }
      return true;
    }
    uint64_t bytes_read() const { return read_; }

   private:
    uint32_t data_size_;
    std::string head_, tail_;
    mutable uint64_t read_ = 0;
  };
  const Virtual archive(3500000000u);
  EXPECT_EQ(all(payloads::check::check_payload(archive, PayloadKind::DatabaseArchive)), "");
  EXPECT_GT(archive.bytes_read(), 0u);
  EXPECT_LT(archive.bytes_read(), 200000u);
}

TEST(PayloadRules, MessageNamesTheRuleAndShowsGbkBytesReadably) {
  Violation v{payloads::check::kRuleFolderOrder, "\xB1\xA8\xB1\xED/a.grf", "its folder '\xB1\xA8\xB1\xED/' has no folder entry before it"};
  EXPECT_EQ(payloads::check::describe(v),
            "rule \"every folder entry ahead of the entries inside it\" broken by entry "
            "'\\xB1\\xA8\\xB1\\xED/a.grf': its folder '\\xB1\\xA8\\xB1\\xED/' has no folder entry before it");
}

}  // namespace

#include "payloads/check/imported_dlls.h"

namespace {

// What a clean Windows 7 has in its system folder, and what it lacks though
// Wine carries it.
TEST(ImportedDlls, SystemDllsAreKnownAndRedistributableRuntimesAreNot) {
  for (const char* dll : {"KERNEL32.dll", "user32.dll", "msvcrt.dll", "ADVAPI32.DLL", "comctl32.dll",
                          "WINSPOOL.DRV", "odbc32.dll", "mfc42.dll", "api-ms-win-core-synch-l1-2-0.dll"})
    EXPECT_TRUE(payloads::check::is_windows_system_dll(dll)) << dll;
  for (const char* dll : {"MSVCR100.dll", "msvcp140.dll", "VCRUNTIME140.dll", "ucrtbase.dll", "libmysql.dll",
                          "libstdc++-6.dll", "kernel32", ""})
    EXPECT_FALSE(payloads::check::is_windows_system_dll(dll)) << dll;
}

TEST(ImportedDlls, BytesThatAreNoImageImportNothing) {
  const uint8_t junk[] = {'M', 'Z', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(payloads::check::imported_dll_names(junk, sizeof junk).empty());
  EXPECT_TRUE(payloads::check::imported_dll_names(nullptr, 0).empty());
  std::vector<uint8_t> header(0x200, 0);
  header[0] = 'M', header[1] = 'Z', header[0x3C] = 0xF0, header[0x3D] = 0x01;  // e_lfanew past the end
  EXPECT_TRUE(payloads::check::imported_dll_names(header.data(), header.size()).empty());
  const payloads::check::MemorySource junk_archive(junk, sizeof junk);
  EXPECT_TRUE(payloads::check::missing_imports({&junk_archive}).empty());
}

}  // namespace
