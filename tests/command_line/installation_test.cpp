// The folders a run takes with and without an installation on the machine,
// and what refuses them: the installed folders whatever the spelling that
// names them, another folder refused, an 8.3 alias typed for a fresh
// installation taken by its long name.
#include "wizard/installation.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "install/uninstall_entry.h"

namespace {

struct Folders {
  std::string long_name;   // an existing folder with a long name, ending with a backslash
  std::string short_name;  // its 8.3 spelling, the same
};

// A fresh folder under the temporary folder with an 8.3 alias.
Folders make_long_folder(const char* name) {
  char temp[MAX_PATH] = "";
  char long_temp[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, temp);
  GetLongPathNameA(temp, long_temp, MAX_PATH);
  Folders f;
  f.long_name = std::string(long_temp) + name + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(f.long_name.c_str(), nullptr);
  char short_name[MAX_PATH] = "";
  GetShortPathNameA(f.long_name.c_str(), short_name, MAX_PATH);
  f.short_name = short_name;
  return f;
}

TEST(DecideFolders, TheInstalledFoldersWhateverTheSpellingAndNoOtherOnes) {
  const Folders shop = make_long_folder("PelmoraInstalledShop");
  const Folders other = make_long_folder("PelmoraOtherFolder");
  ASSERT_NE(shop.short_name.find('~'), std::string::npos) << shop.short_name;
  std::string upper = shop.long_name;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);

  install::ExistingInstallation none;
  install::ExistingInstallation installed;
  installed.found = true;
  installed.program_folder = shop.long_name;
  installed.database_folder = shop.long_name + "mysql\\";
  const std::string kDefault = "C:\\Program Files\\PelmoraSystem\\";

  struct Case {
    const install::ExistingInstallation* installed;
    std::string program_asked, database_asked;
    std::string program, database;  // taken
    bool program_refused, database_refused;
  };
  const Case cases[] = {
      // No installation: the defaults, or the folders asked for (an alias by
      // its long name, another letter case as typed).
      {&none, "", "", kDefault, kDefault + "mysql\\", false, false},
      {&none, other.long_name, "", other.long_name, other.long_name + "mysql\\", false, false},
      {&none, other.short_name, "", other.long_name, other.long_name + "mysql\\", false, false},
      {&none, upper, other.short_name, upper, other.long_name, false, false},
      {&none, "D:\\Not There\\", "", "D:\\Not There\\", "D:\\Not There\\mysql\\", false, false},
      // An installation: its folders, however they are asked for.
      {&installed, "", "", shop.long_name, shop.long_name + "mysql\\", false, false},
      {&installed, shop.short_name, "", shop.long_name, shop.long_name + "mysql\\", false, false},
      {&installed, upper, shop.short_name + "mysql\\", shop.long_name, shop.long_name + "mysql\\", false, false},
      // Another folder is refused, each apart.
      {&installed, other.long_name, "", shop.long_name, shop.long_name + "mysql\\", true, false},
      {&installed, "", other.short_name, shop.long_name, shop.long_name + "mysql\\", false, true},
      {&installed, shop.long_name, shop.long_name, shop.long_name, shop.long_name + "mysql\\", false, true},
      {&installed, other.long_name, other.long_name + "mysql\\", shop.long_name, shop.long_name + "mysql\\", true,
       true},
  };
  for (const Case& c : cases) {
    const wizard::FolderDecision d =
        wizard::decide_folders(*c.installed, c.program_asked, c.database_asked, kDefault);
    const std::string label = c.program_asked + " | " + c.database_asked;
    EXPECT_EQ(d.program_folder, c.program) << label;
    EXPECT_EQ(d.database_folder, c.database) << label;
    EXPECT_EQ(d.program_refused, c.program_refused) << label;
    EXPECT_EQ(d.database_refused, c.database_refused) << label;
    EXPECT_EQ(d.refusals.size(), static_cast<size_t>(c.program_refused) + c.database_refused) << label;
    for (const std::string& refusal : d.refusals)
      EXPECT_NE(refusal.find(shop.long_name), std::string::npos) << refusal;  // names the installed folder
  }
  RemoveDirectoryA(shop.long_name.c_str());
  RemoveDirectoryA(other.long_name.c_str());
}

TEST(DecideFolders, AnOlderSetupIsRefusedOverANewerInstallationUnlessAllowed) {
  install::ExistingInstallation installed;
  installed.found = true;
  installed.program_folder = "C:\\Shop\\";
  installed.database_folder = "C:\\Shop\\mysql\\";
  installed.version = "999.0";
  EXPECT_NE(wizard::version_refusal(installed, false).find("999.0"), std::string::npos);
  EXPECT_EQ(wizard::version_refusal(installed, true), "");
  installed.version = install::kDisplayVersion;
  EXPECT_EQ(wizard::version_refusal(installed, false), "");
  installed.version = "0.9";
  EXPECT_EQ(wizard::version_refusal(installed, false), "");
  installed.version = "999.0";
  installed.found = false;
  EXPECT_EQ(wizard::version_refusal(installed, false), "");
}

}  // namespace
