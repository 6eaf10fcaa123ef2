// The running wizard window against the layout as designed: every control's
// class, parent, page, position, size, initial text and state, and which
// controls each page shows. Values are transcribed from the design, not
// taken from the program's own description table.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "automation.h"
#include "layout_rows.h"
#include "wizard/control_ids.h"
#include "wizard/layout.h"
#include "wizard/texts.h"

namespace {

using automation::SetupProcess;

using namespace layout_rows;

class WizardLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = automation::unique_temp_folder("layout");
    ASSERT_TRUE(app_.start_setup(temp_));
    ASSERT_NE(app_.wait_for_window(wizard::kWindowTitle), nullptr);
  }
  void TearDown() override { PostMessageW(app_.window(), WM_CLOSE, 0, 0); }

  std::string class_of(HWND hwnd) {
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    return automation::narrow(cls);
  }

  // Only the controls of `page` (and those on no page) are visible.
  void expect_page_shown(int page) {
    for (const Row& row : kRows) {
      bool expected = row.page < 0 || row.page == page;
      EXPECT_EQ(app_.visible(row.id), expected) << row.name << " while page " << page << " is shown";
    }
  }

  std::string temp_;
  SetupProcess app_;
};

TEST_F(WizardLayout, EveryControlHasItsParentPlaceTextAndInitialState) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    HWND hwnd = app_.control(row.id);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetDlgCtrlID(hwnd), row.id);
    EXPECT_STRCASEEQ(class_of(hwnd).c_str(), row.cls);
    HWND parent = GetParent(hwnd);
    if (row.parent == W) {
      EXPECT_EQ(parent, app_.window());
    } else {
      EXPECT_EQ(parent, app_.control(row.parent));
    }
    RECT r = app_.rect_in_parent(row.id);
    EXPECT_EQ(r.left, row.x);
    EXPECT_EQ(r.top, row.y);
    EXPECT_EQ(r.right - r.left, row.w);
    EXPECT_EQ(r.bottom - r.top, row.h);
    if (row.text) {
      EXPECT_EQ(app_.text(row.id), row.text);
    }
    EXPECT_EQ(app_.enabled(row.id), !(row.checks & kStartsDisabled));
    DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    DWORD ex = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE));
    EXPECT_EQ((style & WS_TABSTOP) != 0, (row.checks & kTab) != 0);
    EXPECT_EQ(style & row.style_required, row.style_required);
    EXPECT_EQ(style & row.style_forbidden, 0u);
    EXPECT_EQ(ex & row.ex_required, row.ex_required);
    EXPECT_EQ(ex & row.ex_forbidden, 0u);
    if (row.checks & kTicked) {
      EXPECT_EQ(app_.checked(row.id), 1);
    }
    if (std::string(row.cls) == "Button" && !(style & BS_AUTOCHECKBOX)) {
      DWORD type = style & BS_TYPEMASK;  // flat style draws the push button itself
      EXPECT_TRUE(type == BS_PUSHBUTTON || type == BS_OWNERDRAW) << type;
    }
  }
  // The ZIP component has no window.
  EXPECT_EQ(app_.control(wizard::ids::kZip), nullptr);
  // Lists empty, progress at 0 of 0..100.
  EXPECT_TRUE(app_.list_items(wizard::ids::kCopyList).empty());
  EXPECT_TRUE(app_.list_items(wizard::ids::kRegisterList).empty());
  HWND bar = app_.control(wizard::ids::kCopyProgress);
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
  // Nothing selected in the lists.
  EXPECT_EQ(SendMessageW(app_.control(wizard::ids::kCopyList), LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(WizardLayout, SiblingsLieFrontToBackInDesignOrder) {
  // Each parent's children, topmost first, in the order the design lists them.
  const std::vector<std::pair<int, std::vector<int>>> orders = {
      {W, {wizard::ids::kSubtitleLabel, wizard::ids::kTitleLabel, wizard::ids::kExitButton, wizard::ids::kNextButton, wizard::ids::kBackButton, wizard::ids::kPageContainer}},
      {wizard::ids::kProgramFrame, {wizard::ids::kProgramBrowseButton, wizard::ids::kProgramFolderEdit}},
  };
  for (const auto& [parent_id, expected] : orders) {
    HWND parent = parent_id == W ? app_.window() : app_.control(parent_id);
    std::vector<int> seen;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) seen.push_back(GetDlgCtrlID(c));
    EXPECT_EQ(seen, expected);
  }
  // On page 2 the frame caption lies in front of the frame it covers.
  std::vector<int> page_children;
  for (HWND c = GetWindow(app_.control(P), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) page_children.push_back(GetDlgCtrlID(c));
  auto pos = [&](int id) { return std::find(page_children.begin(), page_children.end(), id) - page_children.begin(); };
  EXPECT_LT(pos(wizard::ids::kProgramFrameCaption), pos(wizard::ids::kProgramFrame));
  EXPECT_LT(pos(wizard::ids::kDatabaseFrameCaption), pos(wizard::ids::kDatabaseFrame));
}

TEST_F(WizardLayout, EachPageShowsOnlyItsOwnControls) {
  expect_page_shown(0);
  // Next walks pages 1 to 4; later pages start the installation, so their
  // controls are checked to stay hidden on these.
  for (int page = 1; page <= 4; ++page) {
    ASSERT_TRUE(app_.click(wizard::ids::kNextButton));
    expect_page_shown(page);
  }
}

}  // namespace
