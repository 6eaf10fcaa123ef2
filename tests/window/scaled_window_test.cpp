// The real setup at Windows' scalings of 100, 125, 150 and 200 % (LogPixels
// 96, 120, 144, 192 in the prefix): the window and every control of the eight
// pages at the design's rect times the scale, every text whole in the font it
// is drawn with, and the common controls the setup's controls come from.
// Changes the prefix's HKCU\Control Panel\Desktop\LogPixels while the setup
// starts and puts it back (RESOURCE_LOCK machine_state).
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cwctype>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <string>

#include "automation.h"
#include "layout_rows.h"
#include "wizard/control_ids.h"
#include "wizard/layout.h"
#include "wizard/page_table.h"

namespace {

using automation::SetupProcess;
using namespace layout_rows;

// Sets the scaling new processes of the prefix start with; the value as it
// was (or its absence) comes back when this ends.
class LogPixels {
 public:
  explicit LogPixels(DWORD dpi) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD size = sizeof old_, type = 0;
    had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, &type, reinterpret_cast<BYTE*>(&old_), &size) ==
               ERROR_SUCCESS && type == REG_DWORD;
    set_ = RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
           ERROR_SUCCESS;
  }
  ~LogPixels() {
    if (!key_) return;
    if (had_) RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof old_);
    else RegDeleteValueW(key_, L"LogPixels");
    RegCloseKey(key_);
  }
  bool set() const { return set_; }

 private:
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false, set_ = false;
};

struct Scale {
  int dpi, width, height;
};

// Readable test names: the dots per inch.
void PrintTo(const Scale& scale, std::ostream* out) { *out << scale.dpi << " dpi"; }

int scaled(int value, int dpi) { return static_cast<int>(std::lround(value * dpi / 96.0)); }

// What the setup's process measures of a control's text (layout_probe).
struct Measured {
  int widest = 0, rows = 0, pitch = 0;
};

class ScaledWizard : public ::testing::TestWithParam<Scale> {
 protected:
  // Every text of the window measured in one call into the setup (fewer
  // threads started in it than one call per control).
  void measure_all() {
    measured_.clear();
    DWORD lines = 0;
    ASSERT_TRUE(app_.run_in_process(LAYOUT_PROBE_DLL, "measure_all_texts", app_.window(), &lines));
    ASSERT_GT(lines, 0u);
    std::ifstream in(temp_ + "layout_probe.txt");
    int id = 0;
    Measured m;
    while (in >> id >> m.widest >> m.rows >> m.pitch) measured_[id] = m;
    ASSERT_EQ(measured_.size(), lines);
  }
  Measured measure(HWND control) {
    const auto found = measured_.find(GetDlgCtrlID(control));
    EXPECT_NE(found, measured_.end());
    return found == measured_.end() ? Measured{} : found->second;
  }

  // The text of control `id` is whole: its lines as wide as the control lets
  // them be, all its rows inside it.
  void expect_text_whole(int id, const char* what) {
    const int dpi = GetParam().dpi;
    HWND hwnd = app_.control(id);
    ASSERT_NE(hwnd, nullptr) << what;
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    const std::wstring kind = cls;
    RECT client;
    GetClientRect(hwnd, &client);
    const Measured m = measure(hwnd);
    ASSERT_GT(m.pitch, 0) << what;
    const bool wrapped = (kind == L"TransLabel" && id != wizard::ids::kTitleLabel && id != wizard::ids::kSubtitleLabel) ||
                         id == wizard::ids::kWelcomeLabel;
    const std::string where = std::string(what) + " \"" + app_.text(id) + "\" at " + std::to_string(dpi) + ": " +
                              std::to_string(m.widest) + " wide, " + std::to_string(m.rows) + " rows of " +
                              std::to_string(m.pitch) + " in " + std::to_string(client.right) + "x" +
                              std::to_string(client.bottom);
    if (wrapped) {
      EXPECT_LE(m.rows * m.pitch, client.bottom) << where;
    } else if (kind == L"Button" && (GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX) {
      // The box itself (13 pixels at 96) and its gap come before the text.
      EXPECT_LE(m.widest + scaled(17, dpi), client.right) << where;
      EXPECT_LE(m.pitch, client.bottom) << where;
    } else if (kind == L"Button") {
      // Drawn inside a 3-pixel inset (at 96) on one line.
      EXPECT_LE(m.widest, client.right - 2 * scaled(3, dpi)) << where;
      EXPECT_LE(m.pitch, client.bottom - 2 * scaled(3, dpi)) << where;
    } else {
      EXPECT_LE(m.widest, client.right) << where;
      EXPECT_LE(m.pitch, client.bottom) << where;
    }
  }

  SetupProcess app_;
  std::string temp_;
  std::map<int, Measured> measured_;
};

TEST_P(ScaledWizard, WindowAndEveryControlAreTheDesignTimesTheScaleWithEveryTextWhole) {
  const Scale scale = GetParam();
  {
    // A process reads the scaling when it starts: the prefix has its own
    // back as soon as the setup's window is there, so a test cut short later
    // leaves nothing behind for the tests after it.
    LogPixels log_pixels(static_cast<DWORD>(scale.dpi));
    ASSERT_TRUE(log_pixels.set());
    temp_ = automation::unique_temp_folder("scaled");
    ASSERT_TRUE(app_.start_setup(temp_));
    ASSERT_NE(app_.wait_for_window(wizard::kWindowTitle), nullptr);
  }
  RECT window;
  GetWindowRect(app_.window(), &window);
  EXPECT_EQ(window.right - window.left, scale.width);
  EXPECT_EQ(window.bottom - window.top, scale.height);
  RECT client;
  GetClientRect(app_.window(), &client);
  EXPECT_EQ(client.right, scale.width);
  EXPECT_EQ(client.bottom, scale.height);

  const double s = scale.dpi / 96.0;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    ASSERT_NE(app_.control(row.id), nullptr);
    const RECT r = app_.rect_in_parent(row.id);
    EXPECT_LE(std::fabs(r.left - row.x * s), 1.0) << r.left;
    EXPECT_LE(std::fabs(r.top - row.y * s), 1.0) << r.top;
    EXPECT_LE(std::fabs(r.right - r.left - row.w * s), 1.0) << r.right - r.left;
    EXPECT_LE(std::fabs(r.bottom - r.top - row.h * s), 1.0) << r.bottom - r.top;
  }

  // Every text of the eight pages as the window holds it from the start; the
  // folder pages' space lines once Next has shown them (they are filled in
  // then).
  for (int page = 1; page <= 4; ++page) ASSERT_TRUE(app_.click(wizard::ids::kNextButton));
  measure_all();
  for (const Row& row : kRows) {
    const std::string cls = row.cls;
    if ((cls == "Label" || cls == "TransLabel" || cls == "Button") && !app_.text(row.id).empty())
      expect_text_whole(row.id, row.name);
  }
  // The header and the buttons with what each page writes there.
  for (int page = 0; page < wizard::kPageCount; ++page) {
    const wizard::PageRow* p = wizard::page_row(page);
    ASSERT_NE(p, nullptr);
    const std::pair<int, const char*> texts[] = {{wizard::ids::kTitleLabel, p->title},
                                                 {wizard::ids::kSubtitleLabel, p->subtitle},
                                                 {wizard::ids::kNextButton, p->next_caption},
                                                 {wizard::ids::kExitButton, p->exit_caption},
                                                 {wizard::ids::kBackButton, wizard::kBackCaption}};
    for (const auto& [id, text] : texts)
      if (text) SendMessageW(app_.control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(automation::widen(text).c_str()));
    measure_all();
    for (const auto& [id, text] : texts)
      if (text) expect_text_whole(id, ("page " + std::to_string(page) + " header/button").c_str());
  }
  PostMessageW(app_.window(), WM_CLOSE, 0, 0);
  DWORD code = 0;
  if (!app_.wait_for_exit(&code)) TerminateProcess(app_.process(), 255);
}

INSTANTIATE_TEST_SUITE_P(LogPixels, ScaledWizard,
                         ::testing::Values(Scale{96, 600, 400}, Scale{120, 750, 500}, Scale{144, 900, 600},
                                           Scale{192, 1200, 800}),
                         [](const ::testing::TestParamInfo<Scale>& info) { return std::to_string(info.param.dpi); });

// True under Wine (its ntdll exports wine_get_version; Windows' does not).
bool under_wine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

// The manifest's Common Controls 6 dependency reaches the setup's controls:
// the progress bar's class comes from a comctl32 of version 6. Wine 8 ships
// one comctl32.dll (version 5.81 in DllGetVersion and in its version
// resource) and installs it both in system32 and as the Common Controls
// 6.0.2600.2982 side-by-side assembly: there the version cannot show, so the
// test checks which copy the setup loaded, the assembly's (without the
// dependency it is system32's).
TEST(CommonControlsVersion, TheSetupsControlsComeFromVersion6) {
  SetupProcess app;
  ASSERT_TRUE(app.start_setup(automation::unique_temp_folder("comctl")));
  ASSERT_NE(app.wait_for_window(wizard::kWindowTitle), nullptr);
  HWND bar = app.control(wizard::ids::kCopyProgress);
  DWORD version = 0, module = 0;
  ASSERT_TRUE(app.run_in_process(LAYOUT_PROBE_DLL, "controls_version", bar, &version));
  ASSERT_TRUE(app.run_in_process(LAYOUT_PROBE_DLL, "controls_module", bar, &module));
  wchar_t path[MAX_PATH] = {};
  ASSERT_NE(module, 0u);
  ASSERT_GT(GetModuleFileNameExW(app.process(), reinterpret_cast<HMODULE>(static_cast<UINT_PTR>(module)), path, MAX_PATH),
            0u);
  std::wstring lower = path;
  for (wchar_t& ch : lower) ch = static_cast<wchar_t>(towlower(ch));
  const std::string shown = automation::narrow(path) + " reports " + std::to_string(HIWORD(version)) + "." +
                            std::to_string(LOWORD(version));
  if (under_wine()) {
    EXPECT_NE(lower.find(L"\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6."), std::wstring::npos)
        << shown;
  } else {
    EXPECT_EQ(HIWORD(version), 6u) << shown;
  }
  PostMessageW(app.window(), WM_CLOSE, 0, 0);
  DWORD code = 0;
  if (!app.wait_for_exit(&code)) TerminateProcess(app.process(), 255);
}

}  // namespace
