#include "platform/files.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/file_entry.h"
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

// Text that names a root, climbs with "." or "..", or reaches a device is
// refused before anything is looked up: each of these would delete a parent
// or a whole drive.
TEST(DeleteDirectory, PathRuleRefusesRootsDotComponentsAndDevicePrefixes) {
  struct Case { const char* path; bool deletable; } cases[] = {
      {"", false},                     {"\\", false},
      {"C:", false},                   {"C:\\", false},
      {"c:/", false},                  {"C:\\\\", false},
      {"C:\\x\\..", false},            {"C:\\x\\..\\", false},
      {"C:\\.", false},                {"C:\\x\\.\\y", false},
      {"C:\\x\\...", false},           {"C:\\x\\. .", false},
      {"C:..", false},                 {"C:.", false},
      {"\\\\?\\C:\\", false},           {"\\\\?\\C:\\Temp\\A1B2C3", false},
      {"\\\\.\\C:", false},             {"\\??\\C:\\Temp\\A1B2C3", false},
      {"//?/C:/Temp/x", false},        {"\\\\server\\share", false},
      {"\\\\server\\share\\", false},   {"\\\\server", false},
      {"C:\\Temp\\A1B2C3\\", true},     {"C:\\Temp\\A1B2C3", true},
      {"C:/Temp/A1B2C3", true},        {"\\\\server\\share\\A1B2C3", true},
      {"C:\\.hidden", true},           {"C:\\x\\a..b", true},
      {"A1B2C3\\", true},              {"C:x", true},
      // A GBK character whose trail byte is 0x5C is part of the name: "淺" is
      // no separator, so "C:\淺" is a folder, not the root "C:\" plus a rest.
      {"C:\\淺", true},                 {"C:\\禱\\", true},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::is_deletable_folder_path(c.path), c.deletable) << c.path;
}

// The same rule on real folders: what each refused text would reach is
// still there afterwards.
TEST(DeleteDirectory, RefusesDotAndVerbatimFormsOfARealFolder) {
  ScratchFolder dir;
  const std::string parent = dir.path() + "parent";
  ASSERT_TRUE(platform::create_folder_path(parent + "\\sub"));
  ASSERT_TRUE(platform::write_file(parent + "\\keep.txt", {"k"}));
  ASSERT_TRUE(platform::write_file(parent + "\\sub\\inner.txt", {"i"}));
  for (const std::string& path : {parent + "\\sub\\..", parent + "\\sub\\..\\", parent + "\\.",
                                  parent + "\\sub\\...", "\\\\?\\" + parent, "\\\\?\\" + parent + "\\sub"}) {
    EXPECT_FALSE(platform::delete_directory(path)) << path;
    EXPECT_TRUE(is_file(parent + "\\keep.txt")) << path;
    EXPECT_TRUE(is_file(parent + "\\sub\\inner.txt")) << path;
  }
}

// A link standing where the folder should be is neither followed nor
// removed: the folder it points to keeps everything.
TEST(DeleteDirectory, ALinkInThePlaceOfTheFolderIsNotFollowed) {
  ScratchFolder dir;
  const std::string target = dir.path() + "target";
  ASSERT_TRUE(platform::create_folder_path(target + "\\deep"));
  ASSERT_TRUE(platform::write_file(target + "\\precious.txt", {"p"}));
  ASSERT_TRUE(platform::write_file(target + "\\deep\\more.txt", {"m"}));
  const std::string link = dir.path() + "A1B2C3";
  ASSERT_TRUE(testing_support::make_folder_link(link, target));
  for (const std::string& path : {link, link + "\\"}) {
    EXPECT_FALSE(platform::delete_directory(path)) << path;
    EXPECT_TRUE(is_file(target + "\\precious.txt")) << path;
    EXPECT_TRUE(is_file(target + "\\deep\\more.txt")) << path;
  }
  // A link further down is not followed either (Windows removes it as a
  // link; Wine 8 cannot remove a link at all, so only the target is checked).
  const std::string work = dir.path() + "work";
  ASSERT_TRUE(platform::create_folder_path(work));
  ASSERT_TRUE(platform::write_file(work + "\\own.txt", {"o"}));
  ASSERT_TRUE(testing_support::make_folder_link(work + "\\inner_link", target));
  platform::delete_directory(work);
  EXPECT_FALSE(is_file(work + "\\own.txt"));
  EXPECT_TRUE(is_file(target + "\\precious.txt"));
  EXPECT_TRUE(is_file(target + "\\deep\\more.txt"));
}

// A folder named with a 0x5C trail byte is removed whole, and its neighbour
// whose name is the lead byte's prefix is not touched.
TEST(DeleteDirectory, RemovesAFolderWhoseNameEndsInA5CTrailByte) {
  ScratchFolder dir;
  const std::string folder = dir.path() + "数据淺";
  ASSERT_TRUE(platform::create_folder_path(folder + "\\禱"));
  ASSERT_TRUE(platform::write_file(folder + "\\禱\\a.txt", {"a"}));
  ASSERT_TRUE(platform::write_file(dir.path() + "neighbour.txt", {"n"}));
  EXPECT_TRUE(platform::delete_directory(folder + "\\"));
  EXPECT_FALSE(is_folder(folder));
  EXPECT_TRUE(is_file(dir.path() + "neighbour.txt"));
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

// The conversions at fixed values rather than whatever the host disk has:
// byte counts above 4 GB (any 32-bit step on the way loses them), cluster
// products above 4 GB, and the 32-bit KB figure at and past its limits.
TEST(DiskFreeSpace, ConversionsAboveFourGigabytes) {
  EXPECT_EQ(platform::kilobytes_of_bytes(0), 0);
  EXPECT_EQ(platform::kilobytes_of_bytes(1023), 0);
  EXPECT_EQ(platform::kilobytes_of_bytes(4294967295ULL), 4194303);         // 4 GiB - 1
  EXPECT_EQ(platform::kilobytes_of_bytes(4294967296ULL), 4194304);         // 4 GiB
  EXPECT_EQ(platform::kilobytes_of_bytes(5368709120ULL + 1023), 5242880);  // 5 GiB + 1023
  EXPECT_EQ(platform::kilobytes_of_bytes(3298534883328ULL), 3221225472LL); // 3 TiB
  // 2,000,000 clusters of 8 x 512 bytes: 8,192,000,000 bytes.
  EXPECT_EQ(platform::kilobytes_of_clusters(2000000, 8, 512), 8000000);
  EXPECT_EQ(platform::kilobytes_of_clusters(0xFFFFFFFFu, 128, 4096), 2199023255040LL);
  EXPECT_EQ(platform::kilobytes_of_clusters(3, 1, 512), 1);
  struct Case { int64_t kilobytes; int32_t shown; } cases[] = {
      {0, 0}, {5242880, 5242880}, {2147483647, 2147483647}, {2147483648LL, -2147483647 - 1},
      {3221225472LL, -1073741824}, {4294967296LL, 0}, {4294967297LL, 1}, {-1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::kilobytes_as_32_bits(c.kilobytes), c.shown) << c.kilobytes;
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

// The uninstaller's folder for its temporary copy: "ou" and twelve
// upper-case hex digits, a new folder each time.
TEST(CreatePrivateFolderUnder, NewFolderNamedOuAndTwelveHexDigits) {
  ScratchFolder dir;
  const std::string first = platform::create_private_folder(dir.path());
  const std::string second = platform::create_private_folder(dir.path());
  for (const std::string& made : {first, second}) {
    ASSERT_EQ(made.compare(0, dir.path().size(), dir.path()), 0) << made;
    EXPECT_TRUE(std::regex_match(made.substr(dir.path().size()), std::regex("ou[0-9A-F]{12}\\\\"))) << made;
    EXPECT_TRUE(is_folder(made)) << made;
  }
  EXPECT_NE(first, second);
}

}  // namespace
