// The finish: the embedded driver package installed by the system's msiexec
// and the work folder removed.
#include <windows.h>

#include "install/finish.h"
#include "install/make_folder_path.h"
#include "platform/process.h"
#include "test_support.h"

using namespace test_support;

namespace {

const char kDriverKey[] = "SOFTWARE\\ODBC\\ODBCINST.INI\\Orvane Demo ODBC 5.1 Driver";
const char kDriverProduct[] = "{633BB889-9FE2-47F5-A81E-9010961239A5}";

std::string program_files() {
  char path[MAX_PATH] = "";
  GetEnvironmentVariableA("ProgramFiles", path, sizeof path);
  return path;
}

TEST(Finish, InstallsTheDriverPackageAndRemovesTheWorkFolder) {
  // Start from a machine without the driver.
  platform::run_program(platform::system_folder() + "msiexec.exe /x " + kDriverProduct + " /qn", true,
                        platform::kShowHidden);
  ASSERT_EQ(registry_text(HKEY_LOCAL_MACHINE, kDriverKey, "Driver"), "");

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

  const std::string driver = program_files() + "\\Orvane Demo ODBC 5.1\\odbcdemo5.dll";
  EXPECT_STRCASEEQ(registry_text(HKEY_LOCAL_MACHINE, kDriverKey, "Driver").c_str(), driver.c_str());
  EXPECT_TRUE(platform::file_exists(driver));
  EXPECT_FALSE(platform::folder_exists(work));
  EXPECT_FALSE(platform::file_exists(root + "ran-msiexec.exe.txt"));
}

}  // namespace
