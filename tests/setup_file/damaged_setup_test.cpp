// A built copy of the setup with one byte of one payload inverted, the way a
// damaged download arrives: the setup says so before it shows anything, ends
// with kExitSetupDamaged and leaves nothing behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "automation.h"
#include "wizard/exit_codes.h"
#include "wizard/folder_pages.h"
#include "wizard_driver.h"

namespace {

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_whole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct DamageCase {
  const char* name;
  const char* payload_file;  // the embedded file whose middle byte is inverted; nullptr: an intact copy
};

class DamagedSetup : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSetup, SaysSoBeforeAnythingShowsAndLeavesNothing) {
  const DamageCase& c = GetParam();
  nav_test::WizardDriver w(c.name);  // its folder: the copy, the setup's TEMP and current folder
  const std::string temp = w.dir() + "temp\\";
  ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
  const std::string program_folder = wizard::kDefaultProgramFolder;
  ASSERT_FALSE(exists(program_folder)) << "left by another run: " << program_folder;

  std::string exe = read_whole(automation::setup_exe_path());
  ASSERT_FALSE(exe.empty());
  if (c.payload_file) {
    const std::string payload = read_whole(c.payload_file);
    ASSERT_GT(payload.size(), 4096u);
    // The payload lies in the exe as one block of its bytes (RCDATA).
    const size_t at = exe.find(payload.substr(0, 4096));
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(exe.compare(at, payload.size(), payload), 0);
    char& byte = exe[at + payload.size() / 2];
    byte = static_cast<char>(byte ^ 0xFF);
  }
  const std::string copy = w.dir() + "OrvanePelmoraSetup.exe";
  ASSERT_TRUE(write_whole(copy, exe));

  automation::SetupProcess& s = w.setup();
  ASSERT_TRUE(s.start(copy, {{"TEMP", temp}, {"TMP", temp}}, w.dir()));
  if (!c.payload_file) {
    // The same copy procedure without the damage starts the wizard.
    EXPECT_NE(s.wait_for_window(nav_test::kWindowTitle), nullptr);
    automation::MessageBoxInfo box;
    EXPECT_FALSE(s.wait_for_message_box(&box, 0)) << box.text;
    return;  // the driver ends the process
  }

  automation::MessageBoxInfo box;
  ASSERT_TRUE(s.wait_for_message_box(&box));
  EXPECT_EQ(box.title, "安装错误提示！");
  EXPECT_EQ(box.text, "对不起，安装程序文件已损坏，请重新下载后再运行！");
  EXPECT_NE(GetDlgItem(box.hwnd, IDOK), nullptr);  // flags 16: OK alone, with the stop icon
  EXPECT_EQ(GetDlgItem(box.hwnd, IDCANCEL), nullptr);
  EXPECT_EQ(s.wait_for_window(nav_test::kWindowTitle, 0), nullptr);  // no wizard window behind it
  ASSERT_TRUE(s.answer(box));

  DWORD code = 0;
  ASSERT_TRUE(s.wait_for_exit(&code));
  EXPECT_EQ(code, static_cast<DWORD>(wizard::kExitSetupDamaged));
  EXPECT_EQ(automation::folder_entries(temp), std::vector<std::string>{});  // no work folder
  std::vector<std::string> left = automation::folder_entries(w.dir());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"OrvanePelmoraSetup.exe", "temp"}));
  EXPECT_FALSE(exists(program_folder));  // no program folder, database folder or log
}

INSTANTIATE_TEST_SUITE_P(
    OneByteInverted, DamagedSetup,
    ::testing::Values(DamageCase{"IntactCopy", nullptr},
                      DamageCase{"ProgramArchive", PAYLOAD_PROGRAM_ARCHIVE_FILE},
                      DamageCase{"DatabaseArchive", PAYLOAD_DATABASE_ARCHIVE_FILE},
                      DamageCase{"DriverPackage", PAYLOAD_DRIVER_PACKAGE_FILE}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
