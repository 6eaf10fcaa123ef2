#include "platform/files.h"

#include <gtest/gtest.h>

#include "tests/platform/scratch.h"

namespace {

using testing_support::is_file;
using testing_support::is_folder;
using testing_support::read_file;
using testing_support::ScratchFolder;

// A drive letter that names no drive in this prefix.
std::string missing_drive() {
  DWORD drives = GetLogicalDrives();
  for (int i = 25; i >= 3; --i)
    if (!(drives & (1u << i))) return std::string(1, static_cast<char>('A' + i)) + ":\\";
  return std::string();
}

TEST(FileExists, FilesAndFoldersButNotTrailingBackslashOrRoot) {
  ScratchFolder dir;
  std::string folder = dir.path() + "子目录";
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  ASSERT_TRUE(platform::write_file(dir.path() + "文件.txt", {"x"}));
  EXPECT_TRUE(platform::file_exists(dir.path() + "文件.txt"));
  EXPECT_TRUE(platform::file_exists(folder));
  EXPECT_FALSE(platform::file_exists(folder + "\\"));
  EXPECT_FALSE(platform::file_exists(dir.path() + "none.txt"));
  EXPECT_FALSE(platform::file_exists(""));
  EXPECT_FALSE(platform::file_exists("C:\\"));
}

TEST(CreateDirectory, OneLevelOnly) {
  ScratchFolder dir;
  EXPECT_TRUE(platform::create_directory(dir.path() + "一"));
  EXPECT_TRUE(is_folder(dir.path() + "一"));
  EXPECT_FALSE(platform::create_directory(dir.path() + "一"));  // exists
  EXPECT_FALSE(platform::create_directory(dir.path() + "a\\b"));  // parent missing
  EXPECT_FALSE(is_folder(dir.path() + "a"));
  EXPECT_FALSE(platform::create_directory(""));
}

TEST(CreateFolderPath, CreatesEveryMissingLevel) {
  ScratchFolder dir;
  EXPECT_TRUE(platform::create_folder_path(dir.path() + "a\\程序\\c\\"));
  EXPECT_TRUE(is_folder(dir.path() + "a\\程序\\c"));
  EXPECT_TRUE(platform::create_folder_path(dir.path() + "a\\程序"));  // exists already
  EXPECT_TRUE(platform::create_folder_path(dir.path() + "x/y"));      // forward slashes
  EXPECT_TRUE(is_folder(dir.path() + "x\\y"));
  ASSERT_TRUE(platform::write_file(dir.path() + "file", {"x"}));
  EXPECT_FALSE(platform::create_folder_path(dir.path() + "file\\sub"));  // a file in the way
  EXPECT_FALSE(platform::create_folder_path(""));
  std::string drive = missing_drive();
  ASSERT_FALSE(drive.empty());
  EXPECT_FALSE(platform::create_folder_path(drive + "a\\b"));
}

TEST(DeleteFile, RemovesFileOnce) {
  ScratchFolder dir;
  std::string f = dir.path() + "删除.txt";
  ASSERT_TRUE(platform::write_file(f, {"x"}));
  EXPECT_TRUE(platform::delete_file(f));
  EXPECT_FALSE(is_file(f));
  EXPECT_FALSE(platform::delete_file(f));
  EXPECT_FALSE(platform::delete_file(""));
}

TEST(DeleteDirectory, RemovesWholeTreeDepthFirst) {
  ScratchFolder dir;
  struct Case { const char* label; std::string arg; } cases[] = {
      {"plain", dir.path() + "t1"},
      {"trailing backslash", dir.path() + "t2\\"},
      {"leading blanks", "   " + dir.path() + "t3"},
  };
  int k = 1;
  for (const auto& c : cases) {
    std::string root = dir.path() + "t" + std::to_string(k++);
    ASSERT_TRUE(platform::create_folder_path(root + "\\深\\层"));
    ASSERT_TRUE(platform::write_file(root + "\\a.txt", {"1"}));
    ASSERT_TRUE(platform::write_file(root + "\\深\\层\\b.txt", {"2"}));
    ASSERT_TRUE(SetFileAttributesA((root + "\\深\\层\\b.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(platform::delete_directory(c.arg)) << c.label;
    EXPECT_FALSE(is_folder(root)) << c.label;
  }
}

TEST(DeleteDirectory, RefusesEmptyAndDriveRoots) {
  for (const char* arg : {"", "   ", "C:", "C:\\", "  C:\\", "\\"}) EXPECT_FALSE(platform::delete_directory(arg)) << arg;
  EXPECT_TRUE(is_folder("C:\\windows\\system32"));
}

TEST(DeleteDirectory, SkipsNamesBeginningWithDotSoTheFolderStays) {
  ScratchFolder dir;
  std::string root = dir.path() + "keep";
  ASSERT_TRUE(platform::create_folder_path(root));
  ASSERT_TRUE(platform::write_file(root + "\\.hidden", {"x"}));
  ASSERT_TRUE(platform::write_file(root + "\\visible", {"x"}));
  EXPECT_FALSE(platform::delete_directory(root));
  EXPECT_TRUE(is_file(root + "\\.hidden"));
  EXPECT_FALSE(is_file(root + "\\visible"));
}

TEST(WriteFile, WritesBlocksInOrderAndTruncates) {
  ScratchFolder dir;
  std::string f = dir.path() + "数据.bin";
  ASSERT_TRUE(platform::write_file(f, {std::string(1000, 'z')}));
  EXPECT_TRUE(platform::write_file(f, {"ab", "", std::string("\0c", 2)}));
  EXPECT_EQ(read_file(f), std::string("ab\0c", 4));
  EXPECT_TRUE(platform::write_file(f, {}));
  EXPECT_EQ(read_file(f), "");
}

TEST(WriteFile, FailsWithoutPathOrFolder) {
  ScratchFolder dir;
  EXPECT_FALSE(platform::write_file("", {"x"}));
  EXPECT_FALSE(platform::write_file(dir.path() + "missing\\f.txt", {"x"}));
  EXPECT_FALSE(platform::write_file(dir.path(), {"x"}));  // a folder
}

TEST(DiskFreeSpace, KilobytesOfTheNamedOrCurrentDrive) {
  int64_t c64 = platform::disk_free_kilobytes64("c:\\whatever");
  ASSERT_GT(c64, 0);
  // The 32-bit figure is the 64-bit one truncated; allow for other tests
  // writing in between (1 GB).
  for (const char* text : {"C", "c:\\", "Ca"}) {
    int32_t c32 = platform::disk_free_space(text);
    int32_t diff = static_cast<int32_t>(static_cast<uint32_t>(c32) - static_cast<uint32_t>(c64));
    EXPECT_LT(diff < 0 ? -diff : diff, 1 << 20) << text;
  }
  // Not a Latin letter (or empty): the current drive.
  for (const char* text : {"", "1", "\\", "安装"}) EXPECT_GE(platform::disk_free_kilobytes64(text), 0) << text;
  std::string drive = missing_drive();
  ASSERT_FALSE(drive.empty());
  EXPECT_EQ(platform::disk_free_space(drive), -1);
  EXPECT_EQ(platform::disk_free_kilobytes64(drive), -1);
}

}  // namespace
