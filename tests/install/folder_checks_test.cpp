// Page 5's first steps shared by the wizard and the unattended run: both
// folders made or refused with the OS error behind it, and the log created
// only when both are usable.
#include "install/folder_checks.h"

#include "install/install_log.h"
#include "test_support.h"

using namespace test_support;
using file_checks::is_file;
using file_checks::is_folder;

namespace {

constexpr uint32_t kAnyError = 0xFFFFFFFFu;  // some OS error, whichever

TEST(FolderChecks, TheLogIsCreatedOnlyWhenBothFoldersAreUsable) {
  const std::string root = fresh_folder("folder_checks");
  ASSERT_TRUE(platform::write_file(root + "file", {"in the way"}));
  const std::string good = root + "程序 目录\\";
  const std::string under_file = root + "file\\sub\\";

  const struct {
    const char* name;
    std::string program, database;
    install::FolderCheck result;
    uint32_t os_error;
    bool program_made;
  } cases[] = {
      {"program under a file", under_file, good, install::FolderCheck::kProgramFolderNotMade, ERROR_ALREADY_EXISTS,
       false},
      // The program folder is made before the database folder is refused.
      {"database under a file", good, under_file, install::FolderCheck::kDatabaseFolderNotMade, ERROR_ALREADY_EXISTS,
       true},
      // Windows and Wine differ on the code (path or file not found).
      {"no such drive", "Q:\\shop\\", good, install::FolderCheck::kProgramFolderNotMade, kAnyError, false},
      {"empty program folder", "", good, install::FolderCheck::kProgramFolderNotMade, 0, false},
      {"both usable", good, good + "mysql\\", install::FolderCheck::kUsable, 0, true},
  };
  for (const auto& c : cases) {
    platform::delete_directory(good);
    uint32_t os_error = 12345;
    EXPECT_EQ(install::check_folders_and_create_log(c.program, c.database, &os_error), c.result) << c.name;
    if (c.os_error == kAnyError) {
      EXPECT_NE(os_error, 0u) << c.name;
    } else if (c.result != install::FolderCheck::kUsable) {
      EXPECT_EQ(os_error, c.os_error) << c.name;
    }
    EXPECT_EQ(is_folder(good), c.program_made) << c.name;
    if (c.result == install::FolderCheck::kUsable) {
      EXPECT_TRUE(is_folder(c.database)) << c.name;
      EXPECT_EQ(log_records(good + "uninstall.log.new"), (std::vector<LogRecord>{{1, good, 5}})) << c.name;
    } else {
      EXPECT_FALSE(is_file(good + "uninstall.log.new")) << c.name;
    }
  }
  platform::delete_directory(root);
}

// A folder the uninstaller would refuse to remove is refused here, the same
// function deciding, before any level of it is made: otherwise the setup
// makes an installation (and a stray "ShopX") that no uninstall can take away.
TEST(FolderChecks, FoldersTheUninstallerRefusesAreNeverMade) {
  const std::string root = fresh_folder("folder_checks_rules");
  const std::string good = root + "Shop\\";
  const struct {
    std::string program, database;
    install::FolderCheck result;
  } cases[] = {
      {root + "ShopX\\..\\ShopB\\", good, install::FolderCheck::kProgramFolderNotMade},
      {root + "ShopX\\.\\ShopB\\", good, install::FolderCheck::kProgramFolderNotMade},
      {root + "ShopX.\\", good, install::FolderCheck::kProgramFolderNotMade},
      {root + "ShopX \\", good, install::FolderCheck::kProgramFolderNotMade},
      {root + "ShopX\\CON\\", good, install::FolderCheck::kProgramFolderNotMade},
      {"\\\\srv\\share\\ShopX\\", good, install::FolderCheck::kProgramFolderNotMade},
      // The program folder is not made when the database folder is refused.
      {good, root + "ShopX\\db.\\", install::FolderCheck::kDatabaseFolderNotMade},
      {good, root + "ShopX\\..\\db\\", install::FolderCheck::kDatabaseFolderNotMade},
  };
  for (const auto& c : cases) {
    uint32_t os_error = 12345;
    EXPECT_EQ(install::check_folders_and_create_log(c.program, c.database, &os_error), c.result) << c.program;
    EXPECT_EQ(os_error, 0u) << c.program;
    EXPECT_FALSE(is_folder(root + "ShopX")) << c.program << " " << c.database;
    EXPECT_FALSE(is_folder(root + "ShopB")) << c.program;
    EXPECT_FALSE(is_folder(good)) << c.database;
  }
  platform::delete_directory(root);
}

}  // namespace
