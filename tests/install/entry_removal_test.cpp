// Removing the work folder when other users may change what lies inside it
// while it goes: every entry is opened as itself and removed through that
// handle, so a link or junction is removed as a link and never followed, even
// one that takes a folder's place after the folder was listed.
#include "install/entry_removal.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/platform/scratch.h"

namespace {

// Wine opens a Unix link as what it points to, so the removal finds it
// outside and leaves it (the folder then stays, holding only the link);
// Windows opens a link as itself and removes it.
bool under_wine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..") names.push_back(data.cFileName);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  return names;
}

// What a removal that met a link leaves: nothing on Windows, the link alone
// under Wine.
void expect_only_the_link_left(bool removed, const std::string& work, const std::string& link_name) {
  if (under_wine()) {
    EXPECT_FALSE(removed);
    EXPECT_EQ(names_in(work), std::vector<std::string>{link_name});
  } else {
    EXPECT_TRUE(removed);
    EXPECT_FALSE(platform::file_exists(work));
  }
}

using testing_support::is_file;
using testing_support::is_folder;
using testing_support::make_folder_link;
using testing_support::read_file;
using testing_support::ScratchFolder;

// A work folder as a run leaves it: archives, a read-only file, a folder two
// levels deep, and a link to a folder elsewhere (removed as a link).
TEST(RemoveFolderTree, RemovesEverythingAndOnlyTheLinkOfALink) {
  ScratchFolder root, elsewhere;
  ASSERT_TRUE(platform::write_file(elsewhere.path() + "victim.txt", {"keep"}));
  const std::string work = root.path() + "A1B2C3\\";
  ASSERT_TRUE(platform::create_folder_path(work + "子\\deeper"));
  ASSERT_TRUE(platform::write_file(work + "install_temp.tzp", {"copy"}));
  ASSERT_TRUE(platform::write_file(work + "子\\deeper\\x.txt", {"x"}));
  ASSERT_TRUE(platform::write_file(work + "readonly.txt", {"r"}));
  ASSERT_TRUE(SetFileAttributesA((work + "readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(make_folder_link(work + "link", elsewhere.path()));

  const bool removed = install::remove_folder_tree(work);
  EXPECT_EQ(read_file(elsewhere.path() + "victim.txt"), "keep");
  expect_only_the_link_left(removed, root.path() + "A1B2C3", "link");
}

// The swap the old removal fell for: a folder listed as a folder is replaced
// by a link to another folder before its turn comes. It is removed as the
// link it now is; what it points to stays whole.
TEST(RemoveFolderTree, AFolderSwappedForALinkAfterTheListingIsNotFollowed) {
  ScratchFolder root, elsewhere;
  ASSERT_TRUE(platform::write_file(elsewhere.path() + "victim.txt", {"keep"}));
  const std::string work = root.path() + "A1B2C3";
  ASSERT_TRUE(platform::create_folder_path(work + "\\sub"));
  ASSERT_TRUE(platform::write_file(work + "\\sub\\x.txt", {"x"}));
  ASSERT_TRUE(platform::write_file(work + "\\Data_temp.tzp", {"copy"}));

  bool swapped = false;
  const bool removed = install::remove_folder_tree(work + "\\", [&](const std::string& listed) {
    if (listed != work || swapped) return;
    // "sub" has been listed as a folder; it becomes a link now.
    ASSERT_TRUE(MoveFileA((work + "\\sub").c_str(), (root.path() + "moved away").c_str()));
    ASSERT_TRUE(make_folder_link(work + "\\sub", elsewhere.path()));
    swapped = true;
  });
  ASSERT_TRUE(swapped);
  EXPECT_EQ(read_file(elsewhere.path() + "victim.txt"), "keep");
  expect_only_the_link_left(removed, work, "sub");
}

// A link or junction standing where the folder itself should be: nothing is
// removed, neither it nor anything it points to.
TEST(RemoveFolderTree, ALinkInTheFoldersPlaceIsRefused) {
  ScratchFolder root, elsewhere;
  ASSERT_TRUE(platform::write_file(elsewhere.path() + "victim.txt", {"keep"}));
  ASSERT_TRUE(make_folder_link(root.path() + "A1B2C3", elsewhere.path()));
  EXPECT_FALSE(install::remove_folder_tree(root.path() + "A1B2C3\\"));
  EXPECT_EQ(read_file(elsewhere.path() + "victim.txt"), "keep");
  EXPECT_TRUE(is_folder(root.path() + "A1B2C3\\"));
  EXPECT_TRUE(is_file(elsewhere.path() + "victim.txt"));
  // Nothing there is nothing to do; roots are never removed.
  EXPECT_TRUE(install::remove_folder_tree(root.path() + "gone\\"));
  EXPECT_FALSE(install::remove_folder_tree("C:\\"));
}

}  // namespace
