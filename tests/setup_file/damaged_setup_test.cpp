// Built copies of the setup with one byte of one payload inverted or the file
// cut short, the ways a damaged download arrives: the setup says so as soon as
// its start-up check ends (the wizard's window may be up by then, the check
// runs beside it), ends with kExitSetupDamaged and leaves nothing behind. A
// copy with bytes appended (what signing adds at the end) is sound.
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

// A GBK text as UTF-8, as the /LOG= file holds it.
std::string utf8(const std::string& gbk) {
  const std::wstring wide = automation::widen(gbk);
  std::string out(wide.size() * 4 + 1, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), &out[0],
                                    static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? n : 0);
  return out;
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

enum class Change {
  kNone,
  kInvertMiddleByte,  // of the payload whose file is named
  kAppend,            // eight zero bytes at the end
  kCut,               // the last byte gone
};

// Writes a copy of the built setup to path, changed as change says.
::testing::AssertionResult write_copy(const std::string& path, Change change, const char* payload_file = nullptr) {
  std::string exe = read_whole(automation::setup_exe_path());
  if (exe.empty()) return ::testing::AssertionFailure() << "no setup to copy";
  if (change == Change::kInvertMiddleByte) {
    const std::string payload = read_whole(payload_file);
    if (payload.size() <= 4096) return ::testing::AssertionFailure() << "payload too small: " << payload_file;
    // The payload lies in the exe as one block of its bytes, after the image.
    const size_t at = exe.find(payload.substr(0, 4096));
    if (at == std::string::npos || exe.compare(at, payload.size(), payload) != 0)
      return ::testing::AssertionFailure() << "payload not found whole in the setup: " << payload_file;
    char& byte = exe[at + payload.size() / 2];
    byte = static_cast<char>(byte ^ 0xFF);
  } else if (change == Change::kAppend) {
    exe += std::string(8, '\0');
  } else if (change == Change::kCut) {
    exe.pop_back();
  }
  if (!write_whole(path, exe)) return ::testing::AssertionFailure() << "cannot write " << path;
  return ::testing::AssertionSuccess();
}

struct DamageCase {
  const char* name;
  Change change;
  const char* payload_file;  // for kInvertMiddleByte: the carried file whose middle byte is inverted
  bool sound;                // the wizard starts
};

class DamagedSetup : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSetup, SaysSoAndLeavesNothing) {
  const DamageCase& c = GetParam();
  nav_test::WizardDriver w(c.name);  // its folder: the copy, the setup's TEMP and current folder
  const std::string temp = w.dir() + "temp\\";
  ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
  const std::string program_folder = wizard::kDefaultProgramFolder;
  ASSERT_FALSE(exists(program_folder)) << "left by another run: " << program_folder;

  const std::string copy = w.dir() + "OrvanePelmoraSetup.exe";
  ASSERT_TRUE(write_copy(copy, c.change, c.payload_file));

  automation::SetupProcess& s = w.setup();
  ASSERT_TRUE(s.start(copy, {{"TEMP", temp}, {"TMP", temp}}, w.dir()));
  if (c.sound) {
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
  // The wizard's window may be up behind it: the check runs beside it.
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
    Copies, DamagedSetup,
    ::testing::Values(DamageCase{"IntactCopy", Change::kNone, nullptr, true},
                      DamageCase{"BytesAppended", Change::kAppend, nullptr, true},
                      DamageCase{"ProgramArchive", Change::kInvertMiddleByte, PAYLOAD_PROGRAM_ARCHIVE_FILE, false},
                      DamageCase{"DatabaseArchive", Change::kInvertMiddleByte, PAYLOAD_DATABASE_ARCHIVE_FILE, false},
                      DamageCase{"DriverPackage", Change::kInvertMiddleByte, PAYLOAD_DRIVER_PACKAGE_FILE, false},
                      DamageCase{"CutShort", Change::kCut, nullptr, false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// The wizard makes its /LOG= file only once the check has passed: a damaged
// file leaves none, though the window may have come up first.
TEST(DamagedSetup, WizardMakesNoLogFile) {
  nav_test::WizardDriver w("wizard_log_damaged");
  const std::string temp = w.dir() + "temp\\";
  ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
  const std::string copy = w.dir() + "OrvanePelmoraSetup.exe";
  ASSERT_TRUE(write_copy(copy, Change::kInvertMiddleByte, PAYLOAD_PROGRAM_ARCHIVE_FILE));

  automation::SetupProcess& s = w.setup();
  ASSERT_TRUE(s.start(copy, {{"TEMP", temp}, {"TMP", temp}}, w.dir(), "/LOG=" + w.dir() + "setup.log"));
  automation::MessageBoxInfo box;
  ASSERT_TRUE(s.wait_for_message_box(&box));
  EXPECT_EQ(box.text, "对不起，安装程序文件已损坏，请重新下载后再运行！");
  ASSERT_TRUE(s.answer(box));
  DWORD code = 0;
  ASSERT_TRUE(s.wait_for_exit(&code));
  EXPECT_EQ(code, static_cast<DWORD>(wizard::kExitSetupDamaged));
  std::vector<std::string> left = automation::folder_entries(w.dir());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"OrvanePelmoraSetup.exe", "temp"}));
  EXPECT_EQ(automation::folder_entries(temp), std::vector<std::string>{});
}

// With /S nothing shows: the same code, and the reason in the /LOG= file.
TEST(DamagedSetup, SilentRunEndsWithTheCodeAndTheReasonInItsLog) {
  nav_test::WizardDriver w("silent_damaged");
  const std::string temp = w.dir() + "temp\\";
  ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
  const std::string copy = w.dir() + "OrvanePelmoraSetup.exe";
  ASSERT_TRUE(write_copy(copy, Change::kInvertMiddleByte, PAYLOAD_DRIVER_PACKAGE_FILE));
  const std::string log = w.dir() + "setup.log";

  automation::SetupProcess& s = w.setup();
  ASSERT_TRUE(s.start(copy, {{"TEMP", temp}, {"TMP", temp}}, w.dir(), "/S /D=\"" + w.dir() + "app\" /LOG=" + log));
  bool window_seen = false;
  DWORD code = 99;
  while (!s.wait_for_exit(&code, 50)) window_seen = window_seen || s.shows_a_window();
  EXPECT_EQ(code, static_cast<DWORD>(wizard::kExitSetupDamaged));
  EXPECT_FALSE(window_seen);
  std::vector<std::string> left = automation::folder_entries(w.dir());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"OrvanePelmoraSetup.exe", "setup.log", "temp"}));
  EXPECT_EQ(automation::folder_entries(temp), std::vector<std::string>{});

  // UTF-8: the damage text, then the exit code as the last line.
  const std::string text = read_whole(log);
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(text.find(utf8("对不起，安装程序文件已损坏，请重新下载后再运行！")), std::string::npos) << text;
  // The trace before it names the file and the payload whose bytes differ.
  EXPECT_NE(text.find(utf8("检查安装程序文件 失败：" + copy + "（数据块 3 的 CRC-32 与数据头不符）")), std::string::npos)
      << text;
  const std::string last = utf8("退出代码 4\r\n");
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

}  // namespace
