#include "wizard/work_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/files.h"
#include "platform/private_folder.h"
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

// A folder of the drawn name that appeared after the draw (another program,
// another user in a shared temporary folder) is not taken over: a new name
// is drawn and made, and the other folder keeps what it holds.
TEST(CreateWorkFolder, DrawsAgainWhenTheNameWasTakenSinceTheDraw) {
  ScratchFolder temp;
  auto exists = [](const std::string& p) { return platform::file_exists(p); };
  std::srand(42);
  const std::string drawn = wizard::draw_work_folder(temp.path(), wizard::kWorkFolderKey, exists);
  ASSERT_FALSE(drawn.empty());
  ASSERT_TRUE(platform::create_directory(drawn));
  ASSERT_TRUE(platform::write_file(drawn + "别人的.txt", {"theirs"}));

  const std::string made = wizard::create_work_folder(drawn);
  ASSERT_FALSE(made.empty());
  EXPECT_NE(made, drawn);
  EXPECT_EQ(made.size(), drawn.size());
  EXPECT_EQ(made.compare(0, temp.path().size(), temp.path()), 0) << made;
  EXPECT_TRUE(is_upper_hex(made.substr(temp.path().size(), 6))) << made;
  EXPECT_TRUE(is_folder(made));
    EXPECT_EQ(testing_support::read_file(drawn + "别人的.txt"), "theirs");
}

std::vector<std::pair<std::string, std::string>> g_created;

void record_creation(const std::string& path, const std::string& sddl) { g_created.push_back({path, sddl}); }

// The work folder is private in the call that makes it: Administrators and
// SYSTEM only, protected, whatever the temporary folder lets others do (no
// moment in which another user could open it or lay files out in it).
TEST(CreateWorkFolder, TheCreatingCallTakesThePrivateAccessList) {
  ScratchFolder temp;
  const std::string drawn = temp.path() + "A1B2C3\\";
  g_created.clear();
  platform::set_folder_creation_observer(record_creation);
  const std::string made = wizard::create_work_folder(drawn);
  platform::set_folder_creation_observer(nullptr);
  ASSERT_EQ(made, drawn);
  auto it = std::find_if(g_created.begin(), g_created.end(),
                         [&](const auto& call) { return call.first == drawn.substr(0, drawn.size() - 1); });
  ASSERT_NE(it, g_created.end()) << "no call created the work folder";
  EXPECT_EQ(it->second, platform::private_folder_sddl());
}

TEST(CreateWorkFolder, MakesTheDrawnFolderWhenItIsFreeAndTheTempFolderIfMissing) {
  ScratchFolder scratch;
  const std::string drawn = scratch.path() + "tmp\\A1B2C3\\";  // the temporary folder is missing too
  EXPECT_EQ(wizard::create_work_folder(drawn), drawn);
  EXPECT_TRUE(is_folder(drawn));
}

// The decisions without a file system: made at once; taken names skipped
// until one is made; a failure that is not a taken name ends the attempt
// (drawing again would not help); text that is no work folder is refused.
// (When no free name turns up the draw gives up: DrawWorkFolder's test.)
TEST(CreateWorkFolder, CreatesOnlyWhatItCanOwn) {
  std::vector<std::string> created;
  auto create_after = [&](int failures) {
    return [&created, failures](const std::string& p) {
      created.push_back(p);
      return static_cast<int>(created.size()) > failures;
    };
  };
  auto absent = [](const std::string&) { return false; };

  EXPECT_EQ(wizard::create_drawn_work_folder("T:\\tmp\\ABCDEF\\", "K", create_after(0), absent), "T:\\tmp\\ABCDEF\\");
  EXPECT_EQ(created, std::vector<std::string>{"T:\\tmp\\ABCDEF"});

  created.clear();
  std::srand(3);
  std::vector<std::string> asked;
  auto first_two_taken = [&](const std::string& p) {
    asked.push_back(p);
    return std::find(created.begin(), created.end(), p) != created.end() && created.size() <= 2;
  };
  const std::string made =
      wizard::create_drawn_work_folder("T:\\tmp\\ABCDEF\\", wizard::kWorkFolderKey, create_after(2), first_two_taken);
  ASSERT_EQ(created.size(), 3u);
  EXPECT_EQ(created[0], "T:\\tmp\\ABCDEF");
  EXPECT_NE(created[1], created[0]);
  EXPECT_EQ(made, created[2] + "\\");
  EXPECT_EQ(made.compare(0, 7, "T:\\tmp\\"), 0) << made;

  created.clear();
  EXPECT_EQ(wizard::create_drawn_work_folder("T:\\tmp\\ABCDEF\\", "K", create_after(1000), absent), "");
  EXPECT_EQ(created.size(), 1u);
  for (const char* bad : {"", "ABCDE", "T:\\tmp\\ABCDEF"})
    EXPECT_EQ(wizard::create_drawn_work_folder(bad, "K", create_after(0), absent), "") << bad;
}

}  // namespace
