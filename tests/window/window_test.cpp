// The wizard window as a whole, driven from outside through the automation
// library: frame and position, the first page, keys, closing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "automation.h"
#include "wizard/control_ids.h"
#include "wizard/layout.h"

namespace {

using automation::SetupProcess;

class WizardWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = automation::unique_temp_folder("window");
    ASSERT_FALSE(temp_.empty());
    ASSERT_TRUE(app_.start_setup(temp_));
    ASSERT_NE(app_.wait_for_window(wizard::kWindowTitle), nullptr);
  }
  // Ended before the next test starts its own copy: only one runs at a time.
  void TearDown() override {
    if (!app_.running()) return;
    PostMessageW(app_.window(), WM_CLOSE, 0, 0);
    DWORD code = 0;
    if (!app_.wait_for_exit(&code)) TerminateProcess(app_.process(), 255);
  }
  HWND focused() {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(app_.window(), nullptr), &info);
    return info.hwndFocus;
  }
  std::string temp_;
  SetupProcess app_;
};

// The first-window benchmark breaks the start into these steps; a step the
// setup no longer marks, or marks out of order, would make its figures wrong.
// The payload check marks its own two on its thread, beside the others; once
// it has passed, the program archive is decoded for page 5 on a thread of its
// own, while the window stays on its first page.
TEST(StartUpSteps, AreWrittenInOrderWhenAskedFor) {
  const std::string temp = automation::unique_temp_folder("steps");
  ASSERT_FALSE(temp.empty());
  const std::string file = temp + "steps.txt";
  SetupProcess app;
  ASSERT_TRUE(app.start(automation::setup_exe_path(), {{"TEMP", temp}, {"TMP", temp}, {"SETUP_STEP_TIMES", file}}));
  ASSERT_NE(app.wait_for_window(wizard::kWindowTitle), nullptr);
  const std::vector<std::string> expected = {"main",    "check_started", "common_controls", "com",      "toolkit",
                                             "work_folder", "modal",     "window",          "background", "controls",
                                             "created", "shown",         "painted"};
  const std::vector<std::string> check_steps = {"check_begin", "check_end", "program_decode_begin",
                                                 "program_decode_end"};
  std::vector<std::pair<std::string, unsigned long long>> window_steps, check;
  // The window is visible from "shown"; the last step follows its first paint.
  // The check's steps, and the decoding after it, may come before or after it.
  for (int i = 0; i < 3000 && (window_steps.size() < expected.size() || check.size() < check_steps.size()); ++i) {
    if (i) Sleep(20);
    window_steps.clear();
    check.clear();
    std::ifstream in(file);
    std::string step;
    unsigned long long us = 0;
    while (in >> step >> us) {
      const bool on_check_side = (step.compare(0, 6, "check_") == 0 && step != "check_started") ||
                                 step.compare(0, 15, "program_decode_") == 0;
      (on_check_side ? check : window_steps).emplace_back(step, us);
    }
  }
  PostMessageW(app.window(), WM_CLOSE, 0, 0);
  DWORD code = 0;
  if (!app.wait_for_exit(&code)) TerminateProcess(app.process(), 255);
  std::vector<std::string> names, check_names;
  for (const auto& s : window_steps) names.push_back(s.first);
  for (const auto& s : check) check_names.push_back(s.first);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(check_names, check_steps);
  for (size_t i = 1; i < window_steps.size(); ++i)
    EXPECT_LE(window_steps[i - 1].second, window_steps[i].second) << window_steps[i].first;
  // The check starts after main's first mark and ends after it starts; the
  // decoding starts after the check has ended.
  ASSERT_EQ(check.size(), check_steps.size());
  ASSERT_FALSE(window_steps.empty());
  EXPECT_LE(window_steps[0].second, check[0].second);
  for (size_t i = 1; i < check.size(); ++i) EXPECT_LE(check[i - 1].second, check[i].second) << check[i].first;
}

TEST_F(WizardWindow, IsBorderlessCentredWithItsOwnTaskBarButtonAndNoIcon) {
  HWND w = app_.window();
  DWORD style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
  DWORD ex = static_cast<DWORD>(GetWindowLongW(w, GWL_EXSTYLE));
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
  EXPECT_EQ(ex & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME), 0u);
  EXPECT_TRUE(ex & WS_EX_APPWINDOW);
  EXPECT_EQ(GetWindow(w, GW_OWNER), nullptr);
  EXPECT_EQ(GetClassLongPtrW(w, GCLP_HICON), 0u);
  EXPECT_EQ(GetClassLongPtrW(w, GCLP_HICONSM), 0u);
  RECT r, client;
  GetWindowRect(w, &r);
  GetClientRect(w, &client);
  EXPECT_EQ(r.right - r.left, 600);
  EXPECT_EQ(r.bottom - r.top, 400);
  EXPECT_EQ(client.right, 600);  // no frame eats into the picture
  EXPECT_EQ(client.bottom, 400);
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 600) / 2);
  EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 400) / 2);
}

TEST_F(WizardWindow, OpensOnPageZeroWithBackDisabled) {
  EXPECT_TRUE(app_.visible(wizard::ids::kWelcomeLabel));
  EXPECT_FALSE(app_.visible(wizard::ids::kLicenceEdit));
  EXPECT_FALSE(app_.enabled(wizard::ids::kBackButton));
  EXPECT_TRUE(app_.enabled(wizard::ids::kNextButton));
  EXPECT_TRUE(app_.enabled(wizard::ids::kExitButton));
  // Next and Back move between pages.
  ASSERT_TRUE(app_.click(wizard::ids::kNextButton));
  EXPECT_TRUE(app_.visible(wizard::ids::kLicenceEdit));
  EXPECT_FALSE(app_.visible(wizard::ids::kWelcomeLabel));
}

TEST_F(WizardWindow, TabCyclesFocusButEnterAndEscapeNeitherMoveItNorClose) {
  // Wait until activation has put the focus on a control (the first tab stop).
  HWND focus = nullptr;
  for (int i = 0; i < 200 && !(focus && GetDlgCtrlID(focus) != 0); ++i) {
    Sleep(10);
    focus = focused();
  }
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(GetDlgCtrlID(focus), wizard::ids::kExitButton);
  // Keys as the window's thread receives them: posted to the focused control.
  auto post_key = [&](WPARAM key, wchar_t ch) {
    HWND target = focused();
    PostMessageW(target, WM_KEYDOWN, key, 1);
    if (ch) PostMessageW(target, WM_CHAR, ch, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
  };
  // Posted keys are handled in order: once a Tab posted after a key has moved
  // the focus, that key has been handled too.
  auto wait_focus_leaves = [&](int id) {
    for (int i = 0; i < 300 && GetDlgCtrlID(focused()) == id; ++i) Sleep(10);
    return GetDlgCtrlID(focused());
  };
  post_key(VK_TAB, L'\t');
  ASSERT_EQ(wait_focus_leaves(wizard::ids::kExitButton), wizard::ids::kNextButton);
  // Enter with the focus on Next, then Tab: one step on from Next (to Exit,
  // Back being disabled), so Enter neither moved the focus nor acted.
  post_key(VK_RETURN, L'\r');
  post_key(VK_TAB, L'\t');
  EXPECT_EQ(wait_focus_leaves(wizard::ids::kNextButton), wizard::ids::kExitButton);
  post_key(VK_ESCAPE, 0x1B);
  post_key(VK_TAB, L'\t');
  EXPECT_EQ(wait_focus_leaves(wizard::ids::kExitButton), wizard::ids::kNextButton);
  EXPECT_TRUE(app_.running());
  EXPECT_TRUE(IsWindowVisible(app_.window()));
  EXPECT_TRUE(app_.visible(wizard::ids::kWelcomeLabel));  // still page 0
}

TEST_F(WizardWindow, ClosingOnPageZeroEndsWithCodeZeroAndCreatesNoWorkFolder) {
  PostMessageW(app_.window(), WM_SYSCOMMAND, SC_CLOSE, 0);  // as Alt+F4 does
  DWORD code = 1234;
  ASSERT_TRUE(app_.wait_for_exit(&code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(automation::folder_entries(temp_).empty());
}

TEST_F(WizardWindow, ClosingAfterLeavingPageZeroAlsoEndsWithCodeZero) {
  ASSERT_TRUE(app_.click(wizard::ids::kNextButton));
  PostMessageW(app_.window(), WM_CLOSE, 0, 0);
  DWORD code = 1234;
  ASSERT_TRUE(app_.wait_for_exit(&code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(automation::folder_entries(temp_).empty());
}

// One setup at a time: a second copy started while the first runs says so
// (exclamation icon, OK only), ends with code 5 once answered, and touches
// nothing: no window, no work folder, nothing in its temporary folder. The
// first copy is unaffected, and once it has ended a new copy starts normally.
TEST_F(WizardWindow, ASecondCopySaysTheFirstIsRunningAndTouchesNothing) {
  ASSERT_TRUE(app_.click(wizard::ids::kNextButton));
  const std::string second_temp = automation::unique_temp_folder("window2");
  ASSERT_FALSE(second_temp.empty());
  {
    SetupProcess second;
    ASSERT_TRUE(second.start_setup(second_temp));
    automation::MessageBoxInfo box;
    ASSERT_TRUE(second.wait_for_message_box(&box, 60000));
    EXPECT_EQ(box.title, "向导提示！");
    EXPECT_EQ(box.text, "安装向导已经在运行中，请不要重复运行！");
    EXPECT_EQ(second.message_box_flags(box), MB_ICONEXCLAMATION | MB_OK);
    EXPECT_EQ(second.wait_for_window(wizard::kWindowTitle, 0), nullptr);
    ASSERT_TRUE(second.answer(box));
    DWORD code = 1234;
    ASSERT_TRUE(second.wait_for_exit(&code));
    EXPECT_EQ(code, 5u);  // kExitAlreadyRunning
    EXPECT_TRUE(automation::folder_entries(second_temp).empty());
  }
  {
    // Unattended, the refusal shows nothing and still ends with code 5.
    SetupProcess silent;
    ASSERT_TRUE(silent.start(automation::setup_exe_path(), {{"TEMP", second_temp}, {"TMP", second_temp}}, "", "/S"));
    DWORD code = 1234;
    ASSERT_TRUE(silent.wait_for_exit(&code));
    EXPECT_EQ(code, 5u);
    automation::MessageBoxInfo box;
    EXPECT_FALSE(silent.wait_for_message_box(&box, 0));
    EXPECT_TRUE(automation::folder_entries(second_temp).empty());
  }
  EXPECT_TRUE(app_.running());
  EXPECT_TRUE(app_.visible(wizard::ids::kLicenceEdit));  // still on page 1

  PostMessageW(app_.window(), WM_CLOSE, 0, 0);
  DWORD code = 1234;
  ASSERT_TRUE(app_.wait_for_exit(&code));
  SetupProcess third;
  ASSERT_TRUE(third.start_setup(second_temp));
  EXPECT_NE(third.wait_for_window(wizard::kWindowTitle, 60000), nullptr);
  automation::MessageBoxInfo box;
  EXPECT_FALSE(third.wait_for_message_box(&box, 0));
  PostMessageW(third.window(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(third.wait_for_exit(&code));
  RemoveDirectoryA(second_temp.c_str());
}

}  // namespace
