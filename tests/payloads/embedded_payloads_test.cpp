// The payloads embedded in this test program (it links payload_resources like
// the setup does) against the files the build embedded, and writing them out.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "install/payloads.h"
#include "platform/files.h"

namespace {

using install::Payload;

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string embedded(Payload payload) {
  const uint8_t* data = install::payload_data(payload);
  return data ? std::string(reinterpret_cast<const char*>(data), install::payload_length(payload)) : "<none>";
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

TEST(EmbeddedPayloads, LengthAndBytesEqualTheBuiltFiles) {
  for (const BuiltPayload& b : kBuilt) {
    SCOPED_TRACE(b.built_file);
    std::string file = read_whole(b.built_file);
    ASSERT_NE(file, "<missing>");
    ASSERT_GT(file.size(), 0u);
    EXPECT_EQ(install::payload_length(b.payload), file.size());
    EXPECT_TRUE(embedded(b.payload) == file) << "embedded bytes differ from the built file";
  }
}

TEST(EmbeddedPayloads, DataStaysInTheImageAndIsTheSameOnEveryCall) {
  // No copy is made: every call hands out the same pointer into the program.
  for (const BuiltPayload& b : kBuilt) {
    const uint8_t* first = install::payload_data(b.payload);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(install::payload_data(b.payload), first);
    HMODULE module = nullptr;
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                       GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<const char*>(first), &module));
    EXPECT_EQ(module, GetModuleHandleA(nullptr));
  }
  // The archives start like every ZIP, the package like every compound file.
  EXPECT_EQ(std::memcmp(install::payload_data(Payload::ProgramArchive), "PK\3\4", 4), 0);
  EXPECT_EQ(std::memcmp(install::payload_data(Payload::DatabaseArchive), "PK\3\4", 4), 0);
  EXPECT_EQ(std::memcmp(install::payload_data(Payload::DriverPackage), "\xD0\xCF\x11\xE0", 4), 0);
}

TEST_F(PayloadWriteTest, CreatesTheFileWithEveryByte) {
  std::string path = folder_ + "OBDCE.msi";
  ASSERT_TRUE(install::write_payload(Payload::DriverPackage, path));
  EXPECT_TRUE(read_whole(path) == embedded(Payload::DriverPackage));
}

TEST_F(PayloadWriteTest, ReplacesALongerExistingFileCompletely) {
  // An old copy longer than the payload: nothing of its tail may remain.
  std::string path = folder_ + "Data_temp.tzp";
  uint32_t length = install::payload_length(Payload::DatabaseArchive);
  {
    std::ofstream old(path, std::ios::binary);
    old << std::string(length + 123457, 'x');
  }
  ASSERT_TRUE(install::write_payload(Payload::DatabaseArchive, path));
  std::string now = read_whole(path);
  EXPECT_EQ(now.size(), length);
  EXPECT_TRUE(now == embedded(Payload::DatabaseArchive));
}

TEST_F(PayloadWriteTest, WritesUnderAChineseFolderName) {
  std::string sub = folder_ + "临时目录\\";
  ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
  ASSERT_TRUE(install::write_payload(Payload::ProgramArchive, sub + "install_temp.tzp"));
  EXPECT_TRUE(read_whole(sub + "install_temp.tzp") == embedded(Payload::ProgramArchive));
}

TEST_F(PayloadWriteTest, FailsWhenTheFolderIsMissingOrThePathEmpty) {
  EXPECT_FALSE(install::write_payload(Payload::DriverPackage, folder_ + "no_such_folder\\OBDCE.msi"));
  EXPECT_FALSE(install::write_payload(Payload::DriverPackage, ""));
}

}  // namespace
