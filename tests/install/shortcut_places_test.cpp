// Where the shortcuts go: whose folders, and which folder holds the group on
// which Windows. Pure decisions; Wine has one account, no second desktop user
// and says it is Windows 7, so the machine answers only the usual case.
#include "install/shortcut_places.h"

#include <gtest/gtest.h>

#include "install/finish.h"
#include "platform/shell.h"
#include "platform/windows_version.h"

namespace {

using install::DesktopUser;

TEST(ShortcutPlaces, AllUsersFoldersWhenTheDesktopBelongsToSomeoneElseOrToNobody) {
  struct Case {
    bool option;
    const char* setup_sid;
    DesktopUser desktop;
    bool expected;
  };
  const Case cases[] = {
      {false, "S-1-5-21-1-2-3-1001", DesktopUser::kSame, false},     // the signed-in user installs: as before
      {false, "S-1-5-21-1-2-3-1001", DesktopUser::kOther, true},     // an administrator's password for a cashier
      {false, "S-1-5-21-1-2-3-1001", DesktopUser::kUnknown, false},  // no shell to ask: the setup's own user
      {false, "S-1-5-18", DesktopUser::kUnknown, true},              // SYSTEM (a deployment tool)
      {false, "S-1-5-18", DesktopUser::kSame, true},
      {false, "S-1-5-19", DesktopUser::kUnknown, true},              // LOCAL SERVICE
      {false, "S-1-5-20", DesktopUser::kUnknown, true},              // NETWORK SERVICE
      {false, "", DesktopUser::kOther, true},
      {false, "", DesktopUser::kUnknown, false},
      {true, "S-1-5-21-1-2-3-1001", DesktopUser::kSame, true},       // /ALLUSERS stays
      {true, "S-1-5-21-1-2-3-1001", DesktopUser::kUnknown, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(install::use_all_users_folders(c.option, c.setup_sid, c.desktop), c.expected)
        << c.option << " " << c.setup_sid << " " << static_cast<int>(c.desktop);
}

TEST(ShortcutPlaces, TheGroupGoesIntoProgramsFromWindows8On) {
  struct Case {
    platform::WindowsVersion version;
    bool all_users;
    int expected;
  };
  const Case cases[] = {
      {{6, 1, 7601}, false, platform::kFolderStartMenu},       // Windows 7
      {{6, 1, 7601}, true, platform::kFolderCommonStartMenu},
      {{6, 0, 6002}, false, platform::kFolderStartMenu},       // Vista
      {{0, 0, 0}, false, platform::kFolderStartMenu},          // not read: the old place
      {{6, 2, 9200}, false, platform::kFolderPrograms},        // Windows 8
      {{6, 3, 9600}, true, platform::kFolderCommonPrograms},   // Windows 8.1
      {{10, 0, 19045}, false, platform::kFolderPrograms},      // Windows 10
      {{10, 0, 22631}, true, platform::kFolderCommonPrograms}, // Windows 11
  };
  for (const Case& c : cases)
    EXPECT_EQ(install::group_folder_kind(c.all_users, c.version), c.expected)
        << c.version.major << "." << c.version.minor << " all users " << c.all_users;
}

// RtlGetVersion tells the truth even without a manifest naming newer
// Windows; the test prefix is a Windows 7 one.
TEST(ShortcutPlaces, TheRunningVersionIsRead) {
  const platform::WindowsVersion version = platform::running_windows_version();
  EXPECT_GE(version.major, 6u);
  EXPECT_GT(version.build, 0u);
}

// The usual case under Wine: the one account installs at its own desktop.
TEST(ShortcutPlaces, TheSignedInUserInstallingGetsTheirOwnFolders) {
  EXPECT_FALSE(install::all_users_for_this_run(false));
  EXPECT_TRUE(install::all_users_for_this_run(true));
}

TEST(DriverOutcome, ARestartAskedForIsSuccessThatSaysSo) {
  struct Case {
    bool written, started, timed_out;
    uint32_t exit_code;
    bool succeeded, restart;
  };
  const Case cases[] = {
      {true, true, false, 0, true, false},     {true, true, false, 3010, true, true},
      {true, true, false, 1641, true, true},   {true, true, false, 1603, false, false},
      {true, true, false, 1618, false, false}, {true, true, true, 1460, false, false},
      {false, true, false, 3010, false, false}, {true, false, false, 0, false, false},
  };
  for (const Case& c : cases) {
    install::DriverOutcome outcome;
    outcome.written = c.written;
    outcome.started = c.started;
    outcome.timed_out = c.timed_out;
    outcome.exit_code = c.exit_code;
    EXPECT_EQ(outcome.succeeded(), c.succeeded) << c.exit_code;
    EXPECT_EQ(outcome.restart_needed(), c.restart) << c.exit_code;
  }
  // msiexec never restarts Windows by itself.
  EXPECT_EQ(install::driver_install_command("C:\\Windows\\system32\\", "C:\\w\\OBDCE.msi"),
            "C:\\Windows\\system32\\msiexec.exe /i \"C:\\w\\OBDCE.msi\" /qn /norestart");
}

}  // namespace
