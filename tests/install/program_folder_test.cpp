// The program folder's access list: Program Files' own where the setup makes
// the folder anywhere else, nothing of its own inside Program Files, nothing
// changed on a folder that was there; and the test of a list that lets
// others write, for the log's warning.
#include "install/program_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "install/database_folder.h"
#include "install/folder_checks.h"
#include "install/install_log.h"
#include "platform/files.h"
#include "platform/private_folder.h"
#include "tests/platform/scratch.h"

namespace {

using testing_support::ScratchFolder;

TEST(ProgramFolderAccess, OwnListOnlyOutsideProgramFiles) {
  const std::vector<std::string> program_files = {"C:\\Program Files", "C:\\Program Files (x86)"};
  const std::string own = platform::program_folder_sddl();
  const struct {
    const char* folder;
    std::string access;
  } cases[] = {
      {"C:\\Program Files\\PelmoraSystem\\", ""},
      {"c:\\program files (x86)\\PelmoraSystem", ""},
      {"C:\\Program Files", ""},
      {"C:\\Program Files\\..\\Pelmora\\", own},  // not inside once read as Windows reads it
      {"C:\\Program FilesX\\Pelmora\\", own},
      {"D:\\Pelmora\\", own},
      {"C:\\Pelmora\\", own},
      {"\\\\server\\share\\Pelmora\\", own},
  };
  for (const auto& c : cases) EXPECT_EQ(install::program_folder_access(c.folder, program_files), c.access) << c.folder;
  // This machine's Program Files, as Windows records it.
  EXPECT_FALSE(install::program_files_folders().empty());
}

TEST(ProgramFolderAccess, ListsThatLetOthersWrite) {
  using platform::AccessEntry;
  const uint32_t kReadExecute = 0x1200a9, kModify = 0x1301bf, kFull = 0x1f01ff;
  const AccessEntry admins{true, false, kFull, "S-1-5-32-544"};
  const AccessEntry system{true, false, kFull, "S-1-5-18"};
  const AccessEntry users_read{true, false, kReadExecute, "S-1-5-32-545"};
  const struct {
    const char* name;
    std::vector<AccessEntry> entries;
    bool null_list;
    bool others_write;
  } cases[] = {
      {"Program Files' own", {admins, system, users_read, {true, true, 0x10000000, "S-1-3-0"}}, false, false},
      {"no list at all", {}, true, true},
      {"Authenticated Users may modify", {admins, system, {true, false, kModify, "S-1-5-11"}}, false, true},
      {"Users may add files", {admins, users_read, {true, false, 0x2, "S-1-5-32-545"}}, false, true},
      {"only on what is made inside", {admins, {true, true, 0x40000000, "S-1-1-0"}}, false, true},
      {"a user may change the list", {admins, {true, false, 0x40000, "S-1-5-21-1-2-3-1001"}}, false, true},
      {"a deny entry is no grant", {admins, {false, false, kFull, "S-1-1-0"}}, false, false},
      {"an empty list lets nobody in", {}, false, false},
  };
  for (const auto& c : cases) EXPECT_EQ(install::lets_others_write(c.entries, c.null_list), c.others_write) << c.name;
}

std::vector<std::pair<std::string, std::string>> g_created;

void record(const std::string& path, const std::string& sddl) { g_created.push_back({path, sddl}); }

// Page 5's check makes the folders: each new level of a program folder
// outside Program Files takes the list in the creating call; the database
// folder inside it takes none and inherits.
TEST(ProgramFolderAccess, TheCreatingCallsTakeTheList) {
  ScratchFolder root;  // under the temporary folder: outside Program Files
  const std::string program = root.path() + "店\\Pelmora\\";
  const std::string database = program + "mysql\\";
  g_created.clear();
  platform::set_folder_creation_observer(record);
  const install::FolderCheck result = install::check_folders_and_create_log(program, database);
  platform::set_folder_creation_observer(nullptr);
  ASSERT_EQ(result, install::FolderCheck::kUsable);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {root.path() + "店", platform::program_folder_sddl()},
      {root.path() + "店\\Pelmora", platform::program_folder_sddl()},
      // the database folder: the machine's users may modify it
      {root.path() + "店\\Pelmora\\mysql", install::database_folder_sddl()},
  };
  // MakeFolderPath asks for a path ending with a backslash again once the
  // level is made (the call fails, the folder exists); only the first,
  // creating call counts.
  std::vector<std::pair<std::string, std::string>> first_calls;
  for (auto call : g_created) {
    if (call.first.back() == '\\') call.first.pop_back();
    bool seen = false;
    for (const auto& f : first_calls) seen = seen || f.first == call.first;
    if (!seen) first_calls.push_back(call);
  }
  EXPECT_EQ(first_calls, expected);
}

// A program folder that was there is left as it is: nothing is created.
TEST(ProgramFolderAccess, AnExistingFolderIsLeftAsItIs) {
  ScratchFolder root;
  g_created.clear();
  std::string warning = "unset";
  platform::set_folder_creation_observer(record);
  const install::FolderCheck result = install::check_folders_and_create_log(root.path(), root.path(), nullptr, &warning);
  platform::set_folder_creation_observer(nullptr);
  EXPECT_EQ(result, install::FolderCheck::kUsable);
  EXPECT_TRUE(g_created.empty());
  EXPECT_NE(warning, "unset");
}

}  // namespace
