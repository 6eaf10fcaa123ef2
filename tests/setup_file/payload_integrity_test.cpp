// The start-up check's pure parts (CRC-32, the overlay's header, where a PE
// image ends, the comparison), and the check over this test program's own
// file, which carries the payloads after its image as the setup does.
#include "install/payload_integrity.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "install/payload_ids.h"
#include "install/payload_overlay.h"
#include "install/payloads.h"
#include "install/pe_image_end.h"

namespace {

using install::OverlayEntry;

const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

void put32(std::string* s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(Crc32, MatchesTheStandardCheckValues) {
  struct Case { std::string in; uint32_t crc; } cases[] = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"123456789", 0xCBF43926u},  // the catalogued check value of CRC-32/ISO-HDLC
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(1000000, 'a'), 0xDC25BFBCu},
  };
  for (const auto& c : cases) EXPECT_EQ(install::crc32_of(bytes_of(c.in), c.in.size()), c.crc) << c.in.size();
}

// ---- The overlay's header ----------------------------------------------------

TEST(OverlayHeader, IsMagicVersionCountAndTwentyEightByteEntries) {
  std::vector<OverlayEntry> entries = {{7, 0, 0x01020304u, 0xCBF43926u, install::kCarriedZstdFrame, 0x0A0B0C0Du, 0x11223344u},
                                       {9, 0, 5, 0x80000001u, install::kCarriedAsIs, 5, 6}};
  const std::string header = install::encode_overlay_header(&entries);
  const unsigned char expected[] = {'S',  'E',  'T',  'U',  'P',  'P',  'L',  0x1A,  // magic
                                    2,    0,    0,    0,    2,    0,    0,    0,     // version, count
                                    7,    0,    0,    0,    76,   0,    0,    0,     // id, offset
                                    0x04, 0x03, 0x02, 0x01, 0x26, 0x39, 0xF4, 0xCB,  // length, CRC-32
                                    1,    0,    0,    0,    0x0D, 0x0C, 0x0B, 0x0A,  // carriage, written length
                                    0x44, 0x33, 0x22, 0x11,                          // listed length
                                    9,    0,    0,    0,    0x50, 0x03, 0x02, 0x01,  // offset 76 + length
                                    5,    0,    0,    0,    0x01, 0,    0,    0x80,
                                    0,    0,    0,    0,    5,    0,    0,    0,
                                    6,    0,    0,    0};
  ASSERT_EQ(header.size(), sizeof expected + 4);
  EXPECT_EQ(std::memcmp(header.data(), expected, sizeof expected), 0);
  // Last, the CRC-32 of all the header's bytes before it.
  uint32_t sealed = 0;
  for (int i = 3; i >= 0; --i) sealed = sealed << 8 | static_cast<uint8_t>(header[sizeof expected + i]);
  EXPECT_EQ(sealed, install::crc32_of(expected, sizeof expected));
  EXPECT_EQ(entries[1].offset, 76u + 0x01020304u);

  std::vector<OverlayEntry> parsed;
  ASSERT_TRUE(install::parse_overlay_header(bytes_of(header), header.size(), 76u + 0x01020304u + 5, &parsed));
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0].carriage, install::kCarriedZstdFrame);
  EXPECT_EQ(parsed[0].written_length, 0x0A0B0C0Du);
  EXPECT_EQ(parsed[0].listed_length, 0x11223344u);
  EXPECT_EQ(parsed[1].id, 9u);
  EXPECT_EQ(parsed[1].offset, entries[1].offset);
  EXPECT_EQ(parsed[1].length, 5u);
  EXPECT_EQ(parsed[1].crc32, 0x80000001u);
  EXPECT_EQ(parsed[1].carriage, install::kCarriedAsIs);
  EXPECT_EQ(parsed[1].written_length, 5u);
  EXPECT_EQ(parsed[1].listed_length, 6u);
}

TEST(OverlayHeader, EncodingRefusesWhatTheHeaderCannotHold) {
  std::vector<OverlayEntry> none;
  EXPECT_EQ(install::encode_overlay_header(&none), "");
  std::vector<OverlayEntry> too_many(install::kMaxOverlayEntries + 1, OverlayEntry{1, 0, 1, 0});
  EXPECT_EQ(install::encode_overlay_header(&too_many), "");
  // Offsets are 32-bit: the last payload must end below 4 GiB.
  std::vector<OverlayEntry> huge = {{1, 0, 0xFFFFFF00u, 0}, {2, 0, 0xFF - 76 + 1, 0}};  // header 76 bytes
  EXPECT_EQ(install::encode_overlay_header(&huge), "");
  huge[1].length -= 1;  // ends at exactly 2^32 - 1
  EXPECT_NE(install::encode_overlay_header(&huge), "");
}

// A sound header of three entries (lengths 10, 20, 30) and the ways one is
// damaged, cut short or forged; overlay_size is what follows the image.
TEST(OverlayHeader, ParsingRefusesDamagedTruncatedAndInconsistentHeaders) {
  std::vector<OverlayEntry> entries = {{1, 0, 10, 0x11, install::kCarriedAsIs, 10, 10},
                                       {2, 0, 20, 0x22, install::kCarriedZstdFrame, 200, 30},
                                       {3, 0, 30, 0x33, install::kCarriedAsIs, 30, 30}};
  const std::string sound = install::encode_overlay_header(&entries);
  const uint64_t whole = sound.size() + 60;  // 104 + 60
  struct Case {
    const char* name;
    std::string header;
    uint64_t overlay_size;
    bool accepted;
  };
  // The header with one number changed and its own CRC-32 made to match, so
  // only the number's meaning can refuse it.
  auto with = [&](size_t at, uint32_t value) {
    std::string h = sound;
    put32(&h, at, value);
    put32(&h, h.size() - 4, install::crc32_of(bytes_of(h), h.size() - 4));
    return h;
  };
  auto flipped = [&](size_t at) {
    std::string h = sound;
    h[at] = static_cast<char>(h[at] ^ 0x01);
    return h;
  };
  const Case cases[] = {
      {"sound", sound, whole, true},
      {"bytes after the payloads (a signature)", sound, whole + 4096, true},
      {"header followed by payload bytes in the read", sound + std::string(60, 'x'), whole, true},
      {"magic's first byte", flipped(0), whole, false},
      {"magic's last byte", flipped(7), whole, false},
      {"version 1", with(8, 1), whole, false},
      {"version 0", with(8, 0), whole, false},
      {"no entries", with(12, 0), whole, false},
      {"more entries than a header holds", with(12, install::kMaxOverlayEntries + 1), whole, false},
      {"a count beyond what was read", with(12, 4), whole, false},
      {"header cut inside an entry", sound.substr(0, sound.size() - 1), whole, false},
      {"header cut inside the fixed part", sound.substr(0, 15), whole, false},
      {"nothing read", std::string(), whole, false},
      {"overlay cut by one byte", sound, whole - 1, false},
      {"overlay ends inside the header", sound, sound.size() - 1, false},
      {"first payload not right after the header", with(16 + 4, 105), whole + 1, false},
      {"gap between payloads", with(44 + 4, 104 + 11), whole + 1, false},
      {"overlapping payloads", with(44 + 4, 104 + 9), whole, false},
      {"last payload past the file", with(72 + 8, 31), whole, false},
      {"length that wraps 32 bits", with(72 + 8, 0xFFFFFFFFu), uint64_t{1} << 40, false},
      {"offset + length one past 32 bits", with(72 + 8, 0xFFFFFFFFu - 134 + 1), uint64_t{1} << 40, false},
      {"a carriage the setup does not know", with(44 + 16, 2), whole, false},
      {"carried as is but written longer", with(16 + 20, 11), whole, false},
      {"carried as is but written shorter", with(72 + 20, 29), whole, false},
      {"a frame may decode to any length", with(44 + 20, 1), whole, true},
      {"a listed length changed without its CRC-32", flipped(72 + 24), whole, false},
      {"the header's CRC-32 itself", flipped(sound.size() - 1), whole, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OverlayEntry> parsed(1);
    const bool accepted = install::parse_overlay_header(bytes_of(c.header), c.header.size(), c.overlay_size, &parsed);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(parsed.size(), c.accepted ? 3u : 0u);
  }
  std::vector<OverlayEntry> parsed;
  EXPECT_FALSE(install::parse_overlay_header(nullptr, 0, whole, &parsed));
}

// ---- Where a PE image ends in its file -----------------------------------------

// The headers of a PE32 file: the DOS header pointing at "PE\0\0" at 0x80, an
// optional header of 224 bytes with SizeOfHeaders 0x400, and sections given as
// (PointerToRawData, SizeOfRawData).
std::string pe_headers(const std::vector<std::pair<uint32_t, uint32_t>>& sections, uint16_t magic = 0x10B) {
  std::string h(0x400, '\0');
  h[0] = 'M';
  h[1] = 'Z';
  put32(&h, 0x3C, 0x80);
  h.replace(0x80, 4, std::string("PE\0\0", 4));
  h[0x84 + 2] = static_cast<char>(sections.size());
  h[0x84 + 16] = static_cast<char>(224);  // SizeOfOptionalHeader
  const size_t optional = 0x84 + 20;
  h[optional] = static_cast<char>(magic & 0xFF);
  h[optional + 1] = static_cast<char>(magic >> 8);
  put32(&h, optional + 60, 0x400);  // SizeOfHeaders
  size_t at = optional + 224;
  for (const auto& [raw_at, raw_size] : sections) {
    put32(&h, at + 16, raw_size);
    put32(&h, at + 20, raw_at);
    at += 40;
  }
  return h;
}

TEST(PeImageEnd, IsTheEndOfTheLastSectionsDataOrOfTheHeaders) {
  struct Case {
    const char* name;
    std::string headers;
    bool read;
    uint64_t end;
  };
  const std::string two = pe_headers({{0x400, 0x200}, {0x600, 0x1000}});
  std::string no_mz = two;
  no_mz[0] = 'X';
  std::string no_pe = two;
  no_pe[0x81] = 'X';
  std::string far_pe = two;
  put32(&far_pe, 0x3C, 0x3FF);
  const Case cases[] = {
      {"two sections", two, true, 0x1600},
      {"sections in another order", pe_headers({{0x1600, 0x200}, {0x400, 0x1200}}), true, 0x1800},
      {"a section without file data is skipped", pe_headers({{0x400, 0x200}, {0x7FFFFF00, 0}}), true, 0x600},
      {"no sections: the headers", pe_headers({}), true, 0x400},
      {"a section past 4 GiB", pe_headers({{0xFFFFFE00u, 0x400}}), true, 0x100000200ull},
      {"PE32+", pe_headers({{0x400, 0x200}}, 0x20B), true, 0x600},
      {"ROM image magic", pe_headers({{0x400, 0x200}}, 0x107), false, 0},
      {"no MZ", no_mz, false, 0},
      {"no PE signature", no_pe, false, 0},
      {"PE header past the bytes read", far_pe, false, 0},
      {"section table cut short", two.substr(0, 0x84 + 20 + 224 + 79), false, 0},
      {"too short for a DOS header", two.substr(0, 0x3F), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t end = 12345;
    EXPECT_EQ(install::pe_image_end(bytes_of(c.headers), c.headers.size(), &end), c.read);
    if (c.read) {
      EXPECT_EQ(end, c.end);
    }
  }
}

// ---- The comparison, over a whole overlay in memory ---------------------------

// A file as the build makes it: a stub (here only its headers and one
// section), then the overlay with three small payloads.
class CarriedFile : public ::testing::Test {
 protected:
  CarriedFile() {
    stub_ = pe_headers({{0x400, 0x200}});
    stub_ += std::string(0x200, '\x90');
    const std::string payloads[] = {"PK\x03\x04 program archive bytes",
                                    "PK\x03\x04 database archive, somewhat longer than the first",
                                    std::string("\xD0\xCF\x11\xE0 driver\0package", 19)};  // a zero byte inside
    std::vector<OverlayEntry> entries;
    const uint32_t ids[] = {install::kProgramArchiveId, install::kDatabaseArchiveId, install::kDriverPackageId};
    for (int i = 0; i < 3; ++i)
      entries.push_back({ids[i], 0, static_cast<uint32_t>(payloads[i].size()),
                         install::crc32_of(bytes_of(payloads[i]), payloads[i].size()), install::kCarriedAsIs,
                         static_cast<uint32_t>(payloads[i].size()), static_cast<uint32_t>(payloads[i].size())});
    file_ = stub_ + install::encode_overlay_header(&entries) + payloads[0] + payloads[1] + payloads[2];
  }

  // The start-up check's steps over file: the image's end from its headers,
  // the header there, each payload's CRC-32 from its range.
  static bool intact(const std::string& file) {
    uint64_t start = 0;
    if (!install::pe_image_end(bytes_of(file), std::min<size_t>(file.size(), install::kPeHeadersReadSize), &start) ||
        start > file.size())
      return false;
    std::vector<OverlayEntry> entries;
    const size_t read = std::min<size_t>(file.size() - start, install::kMaxOverlayHeaderSize);
    if (!install::parse_overlay_header(bytes_of(file) + start, read, file.size() - start, &entries)) return false;
    return install::payloads_match(entries, [&](const OverlayEntry& entry, uint32_t* crc) {
      *crc = install::crc32_of(bytes_of(file) + start + entry.offset, entry.length);
      return true;
    });
  }

  std::string stub_;
  std::string file_;
};

TEST_F(CarriedFile, PassesWholeAndWithBytesAppended) {
  EXPECT_TRUE(intact(file_));
  EXPECT_TRUE(intact(file_ + std::string(8, '\0')));  // what a signature adds at the end
  EXPECT_TRUE(intact(file_ + std::string(4096, '\x5A')));
}

TEST_F(CarriedFile, EveryFlippedByteAfterTheImageFails) {
  for (size_t i = stub_.size(); i < file_.size(); ++i) {
    std::string damaged = file_;
    damaged[i] = static_cast<char>(damaged[i] ^ 0xFF);
    EXPECT_FALSE(intact(damaged)) << "byte " << i - stub_.size() << " of the overlay";
  }
}

TEST_F(CarriedFile, EveryTruncationFails) {
  for (size_t size = 0; size < file_.size(); ++size) EXPECT_FALSE(intact(file_.substr(0, size))) << size;
}

TEST_F(CarriedFile, TheStubAloneFails) { EXPECT_FALSE(intact(stub_)); }

TEST(PayloadsMatch, WantsTheThreePayloadsInOrderAndEachReadable) {
  const OverlayEntry program{install::kProgramArchiveId, 64, 1, 0xA};
  const OverlayEntry database{install::kDatabaseArchiveId, 65, 1, 0xB};
  const OverlayEntry driver{install::kDriverPackageId, 66, 1, 0xC};
  auto stored = [](const OverlayEntry& entry, uint32_t* crc) {
    *crc = entry.crc32;
    return true;
  };
  EXPECT_TRUE(install::payloads_match({program, database, driver}, stored));
  EXPECT_FALSE(install::payloads_match({program, database}, stored));
  EXPECT_FALSE(install::payloads_match({program, database, driver, driver}, stored));
  EXPECT_FALSE(install::payloads_match({database, program, driver}, stored));
  EXPECT_FALSE(install::payloads_match({program, database, OverlayEntry{4, 66, 1, 0xC}}, stored));
  EXPECT_FALSE(install::payloads_match({program, database, driver}, [](const OverlayEntry& entry, uint32_t* crc) {
    *crc = entry.crc32;
    return entry.id != install::kDatabaseArchiveId;  // a read that fails
  }));
}

// ---- This program's own file ---------------------------------------------------

std::string read_whole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The build's header holds the lengths and CRC-32s of the files it appended,
// computed here again from those files, and the carried payloads pass.
TEST(CarriedChecksums, DescribeTheBuiltFilesAndThePayloadsPass) {
  install::CarriedPayloads carried;
  ASSERT_TRUE(install::find_carried_payloads(&carried));
  ASSERT_EQ(carried.entries.size(), 3u);
  const struct { uint32_t id; const char* file; } built[] = {
      {install::kProgramArchiveId, PAYLOAD_PROGRAM_ARCHIVE_FILE},
      {install::kDatabaseArchiveId, PAYLOAD_DATABASE_ARCHIVE_FILE},
      {install::kDriverPackageId, PAYLOAD_DRIVER_PACKAGE_FILE},
  };
  for (size_t i = 0; i < 3; ++i) {
    const std::string file = read_whole(built[i].file);
    ASSERT_FALSE(file.empty()) << built[i].file;
    EXPECT_EQ(carried.entries[i].id, built[i].id);
    EXPECT_EQ(carried.entries[i].length, file.size()) << built[i].file;
    EXPECT_EQ(carried.entries[i].crc32, install::crc32_of(bytes_of(file), file.size())) << built[i].file;
  }
  EXPECT_TRUE(install::embedded_payloads_intact());
}

// What a copy of this program says when it runs the check on itself.
TEST(OwnFileCheck, Passes) { EXPECT_TRUE(install::embedded_payloads_intact()); }

std::wstring own_path() {
  std::vector<wchar_t> name(32769);
  const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
  return std::wstring(name.data(), n);
}

// Runs program with only OwnFileCheck.Passes; its exit code (0: passed).
DWORD run_own_check(const std::wstring& program) {
  std::wstring command = L"\"" + program + L"\" --gtest_filter=OwnFileCheck.Passes";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 0xDEADu;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0xDEADu;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// Copies of this program, changed as a download or a signing tool changes
// them, run the check on themselves: the copy's folder name holds characters
// no ANSI code page of the setup's users has (Hangul, Devanagari), so the
// program must open its own file by its wide name.
TEST(OwnFileCheck, CopiesPassOrFailAsTheirBytesSay) {
  wchar_t temp[MAX_PATH + 1];
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
  const std::wstring folder =
      std::wstring(temp) + L"\uD55C\uAE00_\u0928\u092E_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  std::string self;
  {
    HANDLE in = CreateFileW(own_path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(in, &size));
    self.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(in, &self[0], static_cast<DWORD>(self.size()), &got, nullptr));
    ASSERT_EQ(got, self.size());
    CloseHandle(in);
  }
  install::CarriedPayloads carried;
  ASSERT_TRUE(install::find_carried_payloads(&carried));
  const size_t overlay = static_cast<size_t>(carried.overlay_start);

  struct Case {
    const wchar_t* name;
    std::string bytes;
    bool passes;
  };
  const Case cases[] = {
      {L"whole.exe", self, true},
      {L"signed.exe", self + std::string(8, '\0'), true},
      {L"cut_by_one_byte.exe", self.substr(0, self.size() - 1), false},
      {L"cut_inside_the_header.exe", self.substr(0, overlay + 20), false},
      {L"no_overlay.exe", self.substr(0, overlay), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    const std::wstring path = folder + c.name;
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    ASSERT_TRUE(WriteFile(out, c.bytes.data(), static_cast<DWORD>(c.bytes.size()), &wrote, nullptr));
    CloseHandle(out);
    const DWORD code = run_own_check(path);
    EXPECT_NE(code, 0xDEADu) << "did not start";
    EXPECT_EQ(code == 0, c.passes) << "exit code " << code;
    DeleteFileW(path.c_str());
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
