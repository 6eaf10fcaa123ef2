// The finish: the embedded driver package installed by the system's msiexec
// and the work folder removed.
#include <windows.h>

#include "install/finish.h"
#include "install/make_folder_path.h"
#include "platform/process.h"
#include "test_support.h"

using namespace test_support;

namespace {

TEST(Finish, InstallsTheDriverPackageAndRemovesTheWorkFolder) {
  // Start from a machine without the driver.
  ASSERT_TRUE(uninstall_demo_driver());

  // A work folder as the install worker leaves it, under a path with blanks,
  // and an impostor msiexec in the current folder.
  const std::string root = fresh_folder("finish with blanks");
  const std::string work = root + "A1B2C3\\";
  ASSERT_TRUE(install::MakeFolderPath(work + "sub\\"));
  platform::write_file(work + "install_temp.tzp", {"old copy"});
  platform::write_file(work + "Data_temp.tzp", {"old copy"});
  platform::write_file(work + "sub\\x.txt", {"x"});
  ASSERT_TRUE(CopyFileA(PLANTED_TOOL, (root + "msiexec.exe").c_str(), FALSE));
  SetEnvironmentVariableA("PLANTED_MARKER_DIR", root.c_str());
  char previous[MAX_PATH];
  GetCurrentDirectoryA(sizeof previous, previous);
  SetCurrentDirectoryA(root.c_str());

  install::install_driver_and_clean_up(work);
  SetCurrentDirectoryA(previous);

  const std::string driver = demo_driver_file();
  EXPECT_STRCASEEQ(demo_driver_registered().c_str(), driver.c_str());
  EXPECT_TRUE(platform::file_exists(driver));
  EXPECT_FALSE(platform::folder_exists(work));
  EXPECT_FALSE(platform::file_exists(root + "ran-msiexec.exe.txt"));
}

}  // namespace
