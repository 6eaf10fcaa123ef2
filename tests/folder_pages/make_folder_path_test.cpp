#include "install/make_folder_path.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/scratch.h"

namespace {

using testing_support::is_folder;
using testing_support::ScratchFolder;

// Names of the entries directly inside folder (which ends with a backslash).
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return names;
}

TEST(MakeFolderPath, CreatesEveryMissingLevelWithOrWithoutTrailingBackslash) {
  ScratchFolder scratch;
  EXPECT_TRUE(install::MakeFolderPath(scratch.path() + "a\\b\\c\\"));
  EXPECT_TRUE(is_folder(scratch.path() + "a\\b\\c"));
  EXPECT_TRUE(install::MakeFolderPath(scratch.path() + "a\\x\\y"));
  EXPECT_TRUE(is_folder(scratch.path() + "a\\x\\y"));
  // Already there: success without change.
  EXPECT_TRUE(install::MakeFolderPath(scratch.path() + "a\\b\\c"));
  EXPECT_TRUE(install::MakeFolderPath(scratch.path()));
}

TEST(MakeFolderPath, StepsOverDoubleByteCharactersWhoseTrailByteIsABackslash) {
  // "誠" is D5 5C in GBK: its trail byte is the backslash's value.
  ScratchFolder scratch;
  ASSERT_EQ(std::string("誠").substr(1), "\\");
  EXPECT_TRUE(install::MakeFolderPath(scratch.path() + "数据誠\\子誠"));
  EXPECT_TRUE(is_folder(scratch.path() + "数据誠\\子誠"));
  // No stray folder cut at the trail byte ("数据" + D5) next to the real one.
  EXPECT_EQ(entries(scratch.path()), std::vector<std::string>{"数据誠"});
  EXPECT_EQ(entries(scratch.path() + "数据誠\\"), std::vector<std::string>{"子誠"});
}

TEST(MakeFolderPath, FailsWhenALevelCannotBeMade) {
  ScratchFolder scratch;
  // A file stands where a folder must go.
  HANDLE h = CreateFileA((scratch.path() + "file").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_FALSE(install::MakeFolderPath(scratch.path() + "file\\sub\\"));
  EXPECT_FALSE(install::MakeFolderPath(""));
  // A drive that does not exist in the prefix.
  ASSERT_EQ(GetDriveTypeA("Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
  EXPECT_FALSE(install::MakeFolderPath("Q:\\x\\"));
}

TEST(MakeFolderPath, PathWithoutBackslashIsMadeInTheCurrentFolder) {
  ScratchFolder scratch;
  char old[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, old), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(scratch.path().c_str()));
  const bool made = install::MakeFolderPath("plain");
  const bool again = install::MakeFolderPath("plain");
  SetCurrentDirectoryA(old);
  EXPECT_TRUE(made);
  EXPECT_TRUE(again);
  EXPECT_TRUE(is_folder(scratch.path() + "plain"));
}

}  // namespace
