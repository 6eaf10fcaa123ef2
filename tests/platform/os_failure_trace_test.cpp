// A failed OS call keeps its cause: the call, what it was about and the OS
// error reach the sink (the /LOG= file in the setup), the thread's last error
// is left as it was, and calls that succeed say nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os_error.h"
#include "platform/process.h"
#include "platform/zip_extract.h"
#include "tests/platform/scratch.h"
#include "tests/platform/zip_builder.h"

namespace {

using namespace testing_support;

std::vector<std::string> g_lines;
void collect(const std::string& line) { g_lines.push_back(line); }

class OsFailureTrace : public ::testing::Test {
 protected:
  OsFailureTrace() {
    g_lines.clear();
    platform::set_os_failure_sink(collect);
  }
  ~OsFailureTrace() override { platform::set_os_failure_sink(nullptr); }
  static bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }
};

TEST_F(OsFailureTrace, NamesTheCallTheSubjectAndTheErrorAndKeepsTheLastError) {
  SetLastError(1234);
  platform::trace_os_failure("CreateFileA", "C:\\x\\程序.exe", ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetLastError(), 1234u);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0].rfind("CreateFileA 失败：C:\\x\\程序.exe（系统错误 5", 0), 0u) << g_lines[0];
}

TEST_F(OsFailureTrace, AProgramThatCannotStartIsTracedWithItsCommandLine) {
  ScratchFolder dir;
  const std::string line = "\"" + dir.path() + "没有.exe\" /s";
  uint32_t error = 0;
  EXPECT_FALSE(platform::run_program(line, true, platform::kShowHidden, nullptr, &error));
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_TRUE(has(g_lines[0], "CreateProcessA 失败：" + line)) << g_lines[0];
  EXPECT_TRUE(has(g_lines[0], "系统错误 " + std::to_string(error))) << g_lines[0];
}

TEST_F(OsFailureTrace, AnExtractionThatCannotWriteNamesTheFileAndSuccessSaysNothing) {
  ScratchFolder dir;
  const std::string archive = dir.path() + "a.tzp";
  ASSERT_TRUE(platform::write_file(archive, {build_zip({folder("子/"), stored("子/文件.txt", "data")})}));
  platform::ZipComponent zip;
  ASSERT_EQ(zip.extract(archive, dir.path() + "ok\\"), 1);
  EXPECT_TRUE(g_lines.empty()) << g_lines[0];

  // A folder where the archive's file should go: its creation fails.
  ASSERT_TRUE(CreateDirectoryA((dir.path() + "bad\\").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((dir.path() + "bad\\子\\").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((dir.path() + "bad\\子\\文件.txt").c_str(), nullptr));
  EXPECT_EQ(zip.extract(archive, dir.path() + "bad\\"), 0);
  ASSERT_FALSE(g_lines.empty());
  EXPECT_NE(zip.failure_os_error(), 0u);
  EXPECT_TRUE(has(g_lines.back(), dir.path() + "bad\\子\\")) << g_lines.back();
  EXPECT_TRUE(has(g_lines.back(), "系统错误 " + std::to_string(zip.failure_os_error()))) << g_lines.back();
}

}  // namespace
