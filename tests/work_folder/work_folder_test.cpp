#include "wizard/work_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/files.h"
#include "platform/shell.h"
#include "tests/platform/scratch.h"

namespace {

using testing_support::is_folder;
using testing_support::ScratchFolder;

bool is_upper_hex(const std::string& s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return !s.empty();
}

TEST(WorkFolderKey, FourteenCapitalsAndDigits) {
  std::string key = wizard::kWorkFolderKey;
  ASSERT_EQ(key.size(), 14u);
  for (char c : key) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << key;
}

// First six digits of MD5 over the chain's cipher text, computed independently
// (Python 'cryptography' package, see the AES test in tests/platform).
TEST(WorkFolderName, MatchesIndependentlyComputedDigest) {
  EXPECT_EQ(wizard::work_folder_name(12345678, "OP7K2M9QX4R8TZ"), "81C433");
  EXPECT_EQ(wizard::work_folder_name(99999999, "OP7K2M9QX4R8TZ"), "7C8358");
  EXPECT_EQ(wizard::work_folder_name(10000000, "ABCDEFGHIJKLMN"), "6F5E61");
  EXPECT_EQ(wizard::work_folder_name(12345678, ""), "");
}

TEST(DeriveWorkFolder, SixUpperHexDigitsDirectlyUnderTemp) {
  std::string temp = platform::get_special_folder(platform::kFolderTemporary);
  ASSERT_FALSE(temp.empty());
  for (int i = 0; i < 5; ++i) {
    std::string work = wizard::derive_work_folder();
    ASSERT_EQ(work.size(), temp.size() + 7) << work;
    EXPECT_EQ(work.compare(0, temp.size(), temp), 0) << work;
    EXPECT_TRUE(is_upper_hex(work.substr(temp.size(), 6))) << work;
    EXPECT_EQ(work.back(), '\\');
    EXPECT_EQ(work.find("\\\\"), std::string::npos) << work;
    EXPECT_FALSE(platform::file_exists(work.substr(0, work.size() - 1))) << "derived, never created: " << work;
  }
}

// Names already taken are drawn again; the result is the first free one.
TEST(DrawWorkFolder, DrawsAgainWhileTheNameIsTaken) {
  std::vector<std::string> asked;
  std::srand(7);
  std::string work = wizard::draw_work_folder("T:\\tmp\\", wizard::kWorkFolderKey, [&](const std::string& path) {
    asked.push_back(path);
    return asked.size() <= 3;  // the first three names exist
  });
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(work, asked[3] + "\\");
  for (const auto& path : asked) {
    EXPECT_EQ(path.size(), 13u) << path;
    EXPECT_TRUE(is_upper_hex(path.substr(7))) << path;
  }
  // Replaying the generator gives the same names: the draw is the chain's.
  std::srand(7);
  int32_t first = std::rand() % 90000000 + 10000000;
  EXPECT_EQ(asked[0], "T:\\tmp\\" + wizard::work_folder_name(first, wizard::kWorkFolderKey));
}

TEST(DrawWorkFolder, GivesUpWhenEveryNameIsTaken) {
  std::srand(1);
  EXPECT_EQ(wizard::draw_work_folder("T:\\", wizard::kWorkFolderKey, [](const std::string&) { return true; }), "");
}

// A user's folder that bears the drawn name is left alone.
TEST(DrawWorkFolder, SkipsAnExistingFolderOnDisk) {
  ScratchFolder temp;
  auto exists = [](const std::string& p) { return platform::file_exists(p); };
  std::srand(42);
  std::string first = wizard::draw_work_folder(temp.path(), wizard::kWorkFolderKey, exists);
  ASSERT_FALSE(first.empty());
  ASSERT_TRUE(platform::create_directory(first));
  ASSERT_TRUE(platform::write_file(first + "用户文件.txt", {"mine"}));
  std::srand(42);
  std::string second = wizard::draw_work_folder(temp.path(), wizard::kWorkFolderKey, exists);
  EXPECT_NE(second, first);
  EXPECT_EQ(second.compare(0, temp.path().size(), temp.path()), 0);
  EXPECT_FALSE(is_folder(second));
  EXPECT_TRUE(platform::file_exists(first + "用户文件.txt"));
}

}  // namespace
