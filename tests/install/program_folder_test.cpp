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
#include "install/path_rules.h"
#include "install/uninstall_entry.h"
#include "platform/folder_security.h"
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

// What the setup does with a program folder it finds, decided on owner and
// list: descriptors written here in SDDL, as Windows would give them back.
TEST(ProgramFolderAccess, AnExistingFolderOthersMayChangeIsRefusedOrResetWhenTheEntryNamesIt) {
  using install::ExistingFolderAction;
  const std::string ti = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
  const struct {
    const char* name;
    std::string sddl;
    ExistingFolderAction not_named;  // no earlier installation names it
  } cases[] = {
      {"Program Files' own, Administrators' folder",
       "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;GA;;;CO)", ExistingFolderAction::kUse},
      {"owned by SYSTEM", "O:SYD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)", ExistingFolderAction::kUse},
      {"owned by TrustedInstaller", "O:" + ti + "D:P(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)", ExistingFolderAction::kUse},
      {"owned by a user, list Program Files'", "O:S-1-5-21-1-2-3-1001D:P(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)",
       ExistingFolderAction::kRefuse},
      {"owned by Users", "O:BUD:P(A;OICI;FA;;;BA)", ExistingFolderAction::kRefuse},
      {"no owner", "D:P(A;OICI;FA;;;BA)", ExistingFolderAction::kRefuse},
      {"second volume's default: Authenticated Users modify",
       "O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1301bf;;;AU)(A;OICI;0x1200a9;;;BU)",
       ExistingFolderAction::kRefuse},
      {"Everyone may add folders", "O:BAD:P(A;OICI;FA;;;BA)(A;;0x4;;;WD)", ExistingFolderAction::kRefuse},
      {"a user may change the list", "O:BAD:P(A;OICI;FA;;;BA)(A;;WD;;;S-1-5-21-1-2-3-1001)",
       ExistingFolderAction::kRefuse},
      {"no list at all", "O:BA", ExistingFolderAction::kRefuse},
      {"a deny entry grants nothing", "O:BAD:P(A;OICI;FA;;;BA)(D;OICI;FA;;;WD)", ExistingFolderAction::kUse},
      // Wine's picture of any folder: owned by the running user.
      {"the running user's own", "O:S-1-5-21-0-0-0-1000D:(A;OICI;FA;;;SY)(A;OICI;FA;;;S-1-5-21-0-0-0-1000)",
       ExistingFolderAction::kRefuse},
  };
  for (const auto& c : cases) {
    platform::FolderSecurity security;
    ASSERT_TRUE(platform::folder_security_of_sddl(c.sddl, &security)) << c.name;
    EXPECT_EQ(install::existing_program_folder_action(security, false), c.not_named) << c.name;
    // Named by the earlier installation's entry: the setup made it, so a
    // folder others may change gets its owner and list again instead.
    EXPECT_EQ(install::existing_program_folder_action(security, true),
              c.not_named == ExistingFolderAction::kUse ? ExistingFolderAction::kUse : ExistingFolderAction::kResetAccess)
        << c.name;
  }
}

// A program folder that was there is not made again, and is refused with the
// reason traced when others may change it and no entry names it (under Wine
// every folder is its running user's). Refused before anything is written in
// it: no uninstall log either.
TEST(ProgramFolderAccess, AnExistingFolderIsCheckedNotMade) {
  ScratchFolder root;
  platform::FolderSecurity security;
  ASSERT_TRUE(platform::read_folder_security(root.path(), &security));
  install::UninstallEntry entry;
  const bool named = install::read_uninstall_entry(&entry) && install::same_path(entry.program_folder, root.path());
  ASSERT_FALSE(named);
  const bool usable = install::existing_program_folder_action(security, false) == install::ExistingFolderAction::kUse;
  g_created.clear();
  std::string warning = "unset";
  uint32_t os_error = 0;
  platform::set_folder_creation_observer(record);
  const install::FolderCheck result =
      install::check_folders_and_create_log(root.path(), root.path() + "db\\", &os_error, &warning);
  platform::set_folder_creation_observer(nullptr);
  EXPECT_TRUE(g_created.empty());
  if (usable) {
    EXPECT_EQ(result, install::FolderCheck::kUsable);
  } else {
    EXPECT_EQ(result, install::FolderCheck::kProgramFolderNotMade);
    EXPECT_EQ(os_error, static_cast<uint32_t>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(testing_support::is_file(root.path() + "uninstall.log"));
    EXPECT_FALSE(testing_support::is_folder(root.path() + "db"));
  }
}

}  // namespace
