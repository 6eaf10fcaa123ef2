// The payloads this test program carries after its image, appended by the
// build as the setup's are (carry_payloads_in_place), against the files they
// came from, and writing them out.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "install/payload_integrity.h"
#include "install/payload_overlay.h"
#include "install/payloads.h"
#include "platform/files.h"
#include "platform/os_error.h"
#include "platform/program_file.h"
#include "platform/zip_format.h"

namespace {

using install::Payload;

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of its own under the temporary folder, removed afterwards.
class PayloadWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "payloads_" + std::to_string(GetCurrentProcessId()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
    platform::delete_directory(folder_);
    ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr));
  }
  void TearDown() override { platform::delete_directory(folder_); }
  std::string folder_;
};

struct BuiltPayload {
  Payload payload;
  const char* built_file;   // the file the setup writes from what it carries, as a Wine path
  const char* vendor_file;  // the vendor's file it was made from
};

const BuiltPayload kBuilt[] = {
    {Payload::ProgramArchive, PAYLOAD_PROGRAM_WRITTEN_FILE, PAYLOAD_PROGRAM_ARCHIVE_FILE},
    {Payload::DatabaseArchive, PAYLOAD_DATABASE_WRITTEN_FILE, PAYLOAD_DATABASE_ARCHIVE_FILE},
    {Payload::DriverPackage, PAYLOAD_DRIVER_WRITTEN_FILE, PAYLOAD_DRIVER_PACKAGE_FILE},
};

TEST_F(PayloadWriteTest, LengthAndBytesEqualTheBuiltFiles) {
  for (const BuiltPayload& b : kBuilt) {
    SCOPED_TRACE(b.built_file);
    const std::string file = read_whole(b.built_file);
    ASSERT_NE(file, "<missing>");
    ASSERT_GT(file.size(), 0u);
    EXPECT_EQ(install::payload_length(b.payload), file.size());
    // The folder pages show the vendor's file's length, however it is carried.
    EXPECT_EQ(install::payload_listed_length(b.payload), read_whole(b.vendor_file).size());
    const std::string path = folder_ + "payload" + std::to_string(static_cast<int>(b.payload)) + ".bin";
    ASSERT_TRUE(install::write_payload(b.payload, path));
    EXPECT_TRUE(read_whole(path) == file) << "carried bytes differ from the built file";
  }
}

std::vector<platform::zip::CentralEntry> central_directory(const std::string& zip) {
  namespace z = platform::zip;
  std::vector<z::CentralEntry> entries;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(zip.data());
  const size_t tail = std::min(zip.size(), z::kEndRecordSearchSpan);
  z::EndOfCentralDirectory end;
  if (z::find_end_record(bytes + zip.size() - tail, tail, &end) &&
      uint64_t{end.directory_offset} + end.directory_size <= zip.size())
    z::parse_central_directory(bytes + end.directory_offset, end.directory_size, end.entry_count, &entries);
  return entries;
}

// An archive carried as a frame is the vendor's with every entry stored and
// nothing else of the entries changed; carried as is, it is the vendor's.
TEST(WrittenArchives, HoldTheVendorsEntriesInOrderStored) {
  install::CarriedPayloads carried;
  ASSERT_TRUE(install::find_carried_payloads(&carried));
  for (size_t i = 0; i < 2; ++i) {
    const BuiltPayload& b = kBuilt[i];
    SCOPED_TRACE(b.built_file);
    const std::string written = read_whole(b.built_file), vendor = read_whole(b.vendor_file);
    if (carried.entries[i].carriage == install::kCarriedAsIs) {
      EXPECT_TRUE(written == vendor);
      continue;
    }
    ASSERT_EQ(carried.entries[i].carriage, install::kCarriedZstdFrame);
    const auto w = central_directory(written), v = central_directory(vendor);
    ASSERT_EQ(w.size(), v.size());
    ASSERT_FALSE(w.empty());
    for (size_t e = 0; e < w.size(); ++e) {
      SCOPED_TRACE(v[e].name);
      EXPECT_EQ(w[e].name, v[e].name);
      EXPECT_EQ(w[e].method, platform::zip::kMethodStored);
      EXPECT_EQ(w[e].compressed_size, w[e].uncompressed_size);
      EXPECT_EQ(w[e].uncompressed_size, v[e].uncompressed_size);
      EXPECT_EQ(w[e].crc32, v[e].crc32);
      EXPECT_EQ(w[e].dos_time, v[e].dos_time);
      EXPECT_EQ(w[e].dos_date, v[e].dos_date);
      EXPECT_EQ(w[e].external_attributes, v[e].external_attributes);
      EXPECT_EQ(w[e].version_made_by, v[e].version_made_by);
      EXPECT_EQ(w[e].flags & ~0x000E, v[e].flags & ~0x000E);  // less the deflate and descriptor bits
    }
  }
}

// The overlay starts where the sections' data end as the loader sees them
// (the headers of the mapped image), whatever its header says.
TEST(CarriedPayloads, FollowTheImageInTheProgramsFile) {
  install::CarriedPayloads carried;
  ASSERT_TRUE(install::find_carried_payloads(&carried));
  const auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleA(nullptr));
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  uint64_t end = 0;
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i)
    end = std::max<uint64_t>(end, uint64_t{section[i].PointerToRawData} + section[i].SizeOfRawData);
  EXPECT_EQ(carried.overlay_start, end);
  ASSERT_EQ(carried.entries.size(), 3u);
  uint64_t last = carried.entries.back().offset + uint64_t{carried.entries.back().length};
  EXPECT_LE(carried.overlay_start + last, carried.file->size());
}

TEST_F(PayloadWriteTest, CreatesTheFileWithEveryByte) {
  std::string path = folder_ + "OBDCE.msi";
  ASSERT_TRUE(install::write_payload(Payload::DriverPackage, path));
  EXPECT_TRUE(read_whole(path) == read_whole(PAYLOAD_DRIVER_WRITTEN_FILE));
}

// A copy laid out beforehand under the archive's name (a user's file in a
// temporary folder every user may write into) is neither rewritten nor
// adopted: the write fails and the file keeps what its owner put there.
TEST_F(PayloadWriteTest, NeverWritesOverAFileLaidOutBeforehand) {
  std::string path = folder_ + "Data_temp.tzp";
  {
    std::ofstream old(path, std::ios::binary);
    old << "planted";
  }
  EXPECT_FALSE(install::write_payload(Payload::DatabaseArchive, path));
  EXPECT_EQ(read_whole(path), "planted");
}

// Decoded ahead into memory (on another thread while the worker does
// something else), a payload writes the same file, with the same refusal of
// anything laid out beforehand and the OS error behind it.
TEST_F(PayloadWriteTest, DecodedAheadWritesTheSameFileTheSameWay) {
  install::CarriedPayloads carried;
  ASSERT_TRUE(install::find_carried_payloads(&carried));
  install::DecodedPayload decoded;
  install::decode_payload(Payload::DatabaseArchive, &decoded);
  if (carried.entries[1].carriage != install::kCarriedZstdFrame) {
    EXPECT_FALSE(decoded.ready) << "a payload carried as it is has nothing to decode";
    return;
  }
  ASSERT_TRUE(decoded.ready);
  EXPECT_EQ(decoded.size, install::payload_length(Payload::DatabaseArchive));
  const std::string built = read_whole(PAYLOAD_DATABASE_WRITTEN_FILE);
  ASSERT_EQ(decoded.size, built.size());
  EXPECT_EQ(std::memcmp(decoded.bytes.get(), built.data(), built.size()), 0);

  const std::string path = folder_ + "Data_temp.tzp";
  ASSERT_TRUE(install::write_payload(Payload::DatabaseArchive, path, &decoded));
  EXPECT_TRUE(read_whole(path) == built);
  EXPECT_FALSE(install::write_payload(Payload::DatabaseArchive, path, &decoded));
  EXPECT_EQ(platform::last_os_error(), static_cast<uint32_t>(ERROR_FILE_EXISTS));
  EXPECT_TRUE(read_whole(path) == built);
}

TEST_F(PayloadWriteTest, WritesUnderAChineseFolderName) {
  std::string sub = folder_ + "临时目录\\";
  ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  ASSERT_TRUE(install::write_payload(Payload::ProgramArchive, sub + "install_temp.tzp"));
  EXPECT_TRUE(read_whole(sub + "install_temp.tzp") == read_whole(PAYLOAD_PROGRAM_WRITTEN_FILE));
}

TEST_F(PayloadWriteTest, FailsWhenTheFolderIsMissingOrThePathEmpty) {
  EXPECT_FALSE(install::write_payload(Payload::DriverPackage, folder_ + "no_such_folder\\OBDCE.msi"));
  EXPECT_FALSE(install::write_payload(Payload::DriverPackage, ""));
}

}  // namespace

namespace {

// ---- A frame damaged before the build: checksums made from the damage -------

// Run only in a copy of this program whose database frame is damaged and
// whose header's checksums describe the damaged bytes (what a build from a
// damaged frame would make): writing it fails as a damaged frame, with no OS
// error behind it.
TEST(DamagedFrameCopy, WritingFailsWithoutAnOsError) {
  char folder[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA("DAMAGED_FRAME_FOLDER", folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) GTEST_SKIP() << "runs in the damaged copy that DamagedFrame makes";
  install::CarriedPayloads carried;
  ASSERT_TRUE(install::find_carried_payloads(&carried));
  ASSERT_EQ(carried.entries[1].carriage, install::kCarriedZstdFrame);
  const std::string path = std::string(folder) + "Data_temp.tzp";
  platform::set_last_os_error(5);
  EXPECT_FALSE(install::write_payload(Payload::DatabaseArchive, path));
  EXPECT_EQ(platform::last_os_error(), 0u);
  // Decoded ahead, the damage leaves nothing ready, and the write finds it
  // as above: the same failure, never a file of damaged bytes.
  install::DecodedPayload decoded;
  install::decode_payload(Payload::DatabaseArchive, &decoded);
  EXPECT_FALSE(decoded.ready);
  const std::string again = std::string(folder) + "Data_temp_ahead.tzp";
  platform::set_last_os_error(5);
  EXPECT_FALSE(install::write_payload(Payload::DatabaseArchive, again, &decoded));
  EXPECT_EQ(platform::last_os_error(), 0u);
  // The other payloads are sound and write as they do in this program.
  EXPECT_TRUE(install::write_payload(Payload::ProgramArchive, std::string(folder) + "install_temp.tzp"));
}

TEST_F(PayloadWriteTest, ADamagedFrameFailsToWrite) {
  install::CarriedPayloads carried;
  ASSERT_TRUE(install::find_carried_payloads(&carried));
  if (carried.entries[1].carriage != install::kCarriedZstdFrame) GTEST_SKIP() << "payloads carried as they are";
  char own[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, own, MAX_PATH), 0u);
  std::string exe = read_whole(own);
  // A byte in the middle of the database frame inverted, its CRC-32 and the
  // header's own made again to match.
  std::vector<install::OverlayEntry> entries = carried.entries;
  install::OverlayEntry& database = entries[1];
  const size_t at = static_cast<size_t>(carried.overlay_start) + database.offset;
  exe[at + database.length / 2] = static_cast<char>(exe[at + database.length / 2] ^ 0xFF);
  database.crc32 = install::crc32_of(reinterpret_cast<const uint8_t*>(exe.data()) + at, database.length);
  const std::string header = install::encode_overlay_header(&entries);
  ASSERT_FALSE(header.empty());
  exe.replace(static_cast<size_t>(carried.overlay_start), header.size(), header);
  const std::string copy = folder_ + "damaged_copy.exe";
  {
    std::ofstream out(copy, std::ios::binary);
    out.write(exe.data(), static_cast<std::streamsize>(exe.size()));
  }
  ASSERT_TRUE(SetEnvironmentVariableA("DAMAGED_FRAME_FOLDER", folder_.c_str()));
  std::string command = "\"" + copy + "\" --gtest_filter=DamagedFrameCopy.*";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const bool started =
      CreateProcessA(copy.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA("DAMAGED_FRAME_FOLDER", nullptr);
  ASSERT_TRUE(started);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(code, 0u) << "the damaged copy's test failed";
  EXPECT_TRUE(read_whole(folder_ + "install_temp.tzp") == read_whole(PAYLOAD_PROGRAM_WRITTEN_FILE));
}

}  // namespace
