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

#include "install/payloads.h"
#include "platform/files.h"
#include "platform/program_file.h"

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
  const char* built_file;  // the file the build embedded, as a Wine path
};

const BuiltPayload kBuilt[] = {
    {Payload::ProgramArchive, PAYLOAD_PROGRAM_ARCHIVE_FILE},
    {Payload::DatabaseArchive, PAYLOAD_DATABASE_ARCHIVE_FILE},
    {Payload::DriverPackage, PAYLOAD_DRIVER_PACKAGE_FILE},
};

TEST_F(PayloadWriteTest, LengthAndBytesEqualTheBuiltFiles) {
  for (const BuiltPayload& b : kBuilt) {
    SCOPED_TRACE(b.built_file);
    const std::string file = read_whole(b.built_file);
    ASSERT_NE(file, "<missing>");
    ASSERT_GT(file.size(), 0u);
    EXPECT_EQ(install::payload_length(b.payload), file.size());
    const std::string path = folder_ + "payload" + std::to_string(static_cast<int>(b.payload)) + ".bin";
    ASSERT_TRUE(install::write_payload(b.payload, path));
    EXPECT_TRUE(read_whole(path) == file) << "carried bytes differ from the built file";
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
  EXPECT_TRUE(read_whole(path) == read_whole(PAYLOAD_DRIVER_PACKAGE_FILE));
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

TEST_F(PayloadWriteTest, WritesUnderAChineseFolderName) {
  std::string sub = folder_ + "临时目录\\";
  ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  ASSERT_TRUE(install::write_payload(Payload::ProgramArchive, sub + "install_temp.tzp"));
  EXPECT_TRUE(read_whole(sub + "install_temp.tzp") == read_whole(PAYLOAD_PROGRAM_ARCHIVE_FILE));
}

TEST_F(PayloadWriteTest, FailsWhenTheFolderIsMissingOrThePathEmpty) {
  EXPECT_FALSE(install::write_payload(Payload::DriverPackage, folder_ + "no_such_folder\\OBDCE.msi"));
  EXPECT_FALSE(install::write_payload(Payload::DriverPackage, ""));
}

}  // namespace
