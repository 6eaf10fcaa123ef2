// The layout at other scalings, in-process: the one rounding rule, the window
// laid out again when Windows reports a new scaling (WM_DPICHANGED), and the
// comctl32 functions found where version 5.82 exports them (by ordinal).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/dll_search.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/scaling.h"
#include "platform/ui/toolkit.h"
#include "platform/ui/toolkit_win32.h"

namespace {

using platform::ui::scale_length;
using platform::ui::scale_rect;

// Each value is scaled by dpi/96 and rounded to the nearest pixel, halves away from zero, with a
// dpi of 0 treated as 96; for example 469 at 106 is 49714/96, about 517.85, which gives 518, and
// 51 at 168 is 89.25, which gives 89.
TEST(Scaling, LengthsRoundToTheNearestPixelHalvesAwayFromZero) {
  struct Case {
    int value, dpi, expected;
  } cases[] = {
      // The window at 100, 125, 150 and 200 %.
      {600, 96, 600}, {400, 96, 400}, {600, 120, 750}, {400, 120, 500},
      {600, 144, 900}, {400, 144, 600}, {600, 192, 1200}, {400, 192, 800},
      // Rounding: 16.25 -> 16, 3.75 -> 4, 2.5 -> 3, 7.5 -> 8, 1.25 -> 1.
      {13, 120, 16}, {3, 120, 4}, {2, 120, 3}, {5, 144, 8}, {1, 120, 1},
      // Font heights are negative: -19.5 -> -20, -17.5 -> -18, -16.25 -> -16.
      {-13, 144, -20}, {-14, 120, -18}, {-13, 120, -16}, {-14, 96, -14},
      // Odd scalings (175 %, 110 %) and the 96 that an unreadable dpi gives.
      {51, 168, 89}, {469, 106, 518}, {0, 144, 0}, {37, 0, 37},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scale_length(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi;
}

// scale_rect scales the edges x, y, x+w and y+h, not the width and height; so at 120 the right
// edge 51+496 = 547 becomes 683.75, which rounds to 684.
TEST(Scaling, RectEdgesScaleSoNeighboursStillTouch) {
  struct Case {
    int x, y, w, h, dpi;
    RECT expected;
  } cases[] = {
      {51, 84, 496, 18, 96, {51, 84, 547, 102}},
      {51, 84, 496, 18, 120, {64, 105, 684, 128}},   // 63.75, 105, 683.75, 127.5
      {376, 316, 80, 32, 144, {564, 474, 684, 522}},
      {19, 19, 469, 169, 192, {38, 38, 976, 376}},
  };
  for (const Case& c : cases) {
    const RECT r = scale_rect(c.x, c.y, c.w, c.h, c.dpi);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
  // A control that ends where its neighbour starts at 96 still does at every
  // scaling (13 + 121 = 134: at 125 % the left edge is 16.25 and the width
  // 151.25, each rounded down, while the neighbour's 167.5 rounds up).
  for (int dpi : {120, 144, 168, 192}) {
    const RECT left = scale_rect(13, 80, 121, 17, dpi);
    const RECT right = scale_rect(134, 80, 50, 17, dpi);
    EXPECT_EQ(left.right, right.left) << dpi;
    // Both controls share y and height, so their scaled bottoms must match as well.
    EXPECT_EQ(left.bottom, right.bottom) << dpi;
  }
}

// ---- WM_DPICHANGED on a window built in this process ----

constexpr int kWindow = 1;
// kBoxEdit's parent is kBox, so its position is checked relative to the box, not the window.
constexpr int kButton = 20, kList = 21, kLabel = 22, kBox = 23, kBoxEdit = 24;

platform::ui::WindowSpec scaled_window() {
  platform::ui::WindowSpec w;
  w.id = kWindow;
  w.title = "缩放测试窗口";
  w.width = 300;
  w.height = 200;
  // The returned pointer points into w.controls, so each caller uses it at once, before the next
  // add can reallocate the vector.
  auto add = [&](int id, platform::ui::Kind kind, int parent, int x, int y, int width, int height) {
    platform::ui::ControlSpec c;
    c.id = id;
    c.kind = kind;
    c.parent = parent;
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
    // The list and shape box get no text; every other control gets the same caption.
    c.text = kind == platform::ui::Kind::ListBox || kind == platform::ui::Kind::ShapeBox ? "" : "下一步";
    w.controls.push_back(c);
    return &w.controls.back();
  };
  // Only the button has its own font (height -13, weight 400), so the test can tell its scaled
  // font from the scaled GUI font the other controls use.
  platform::ui::ControlSpec* button = add(kButton, platform::ui::Kind::Button, kWindow, 201, 151, 81, 33);
  button->font_height = -13;
  button->font_weight = 400;
  add(kList, platform::ui::Kind::ListBox, kWindow, 7, 9, 150, 61)->flags = platform::ui::kSunkenEdge;
  add(kLabel, platform::ui::Kind::Label, kWindow, 13, 80, 121, 17)->flags = platform::ui::kVCentre;
  add(kBox, platform::ui::Kind::ShapeBox, kWindow, 11, 110, 170, 50);
  add(kBoxEdit, platform::ui::Kind::EditBox, kBox, 5, 13, 101, 23)->flags = platform::ui::kSunkenEdge;
  return w;
}

// Maps both corners of the screen rect into the parent's client coordinates, which are the
// coordinates the spec uses.
RECT rect_in_parent(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Asks the control for its HFONT and reads the LOGFONT height; a negative value is a character
// height, as in the spec.
LONG font_height(HWND hwnd) {
  LOGFONTW lf = {};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return lf.lfHeight;
}

// The scalings come out of order (144, 120, 192, then back to 96). Each layout is compared with
// the spec scaled directly, so a layout built by rescaling the previous one would drift and fail.
TEST(Scaling, WmDpiChangedLaysTheWindowOutAgainInTheSuggestedRect) {
  const platform::ui::WindowSpec spec = scaled_window();
  ASSERT_TRUE(platform::ui::initialise());
  platform::ui::Events events;
  events.created = [&] {
    HWND window = platform::ui::window_handle();
    // This test program declares no awareness: Windows and Wine lay it out
    // at 96, whatever the screen.
    RECT client;
    GetClientRect(window, &client);
    ASSERT_EQ(client.right, 300);
    ASSERT_EQ(client.bottom, 200);
    HWND list = platform::ui::control_handle(kList);
    // The GUI font height and the list's item height are taken at 96 as baselines, before any
    // WM_DPICHANGED.
    const LONG gui_height = font_height(list);
    const LRESULT item_height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    ASSERT_EQ(font_height(platform::ui::control_handle(kButton)), -13);
    for (int dpi : {144, 120, 192, 96}) {
      SCOPED_TRACE(dpi);
      // The left edge moves with dpi so that each message places the window somewhere new; at 144
      // it is {181, 41, 631, 341}, since 300 and 200 scale to 450 and 300.
      RECT suggested = {37 + dpi, 41, 37 + dpi + scale_length(300, dpi), 41 + scale_length(200, dpi)};
      // The message carries the same dpi for x and y, and the window must then occupy exactly the
      // suggested rect.
      SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
      RECT w;
      GetWindowRect(window, &w);
      EXPECT_EQ(w.left, suggested.left);
      EXPECT_EQ(w.top, suggested.top);
      EXPECT_EQ(w.right, suggested.right);
      EXPECT_EQ(w.bottom, suggested.bottom);
      for (const platform::ui::ControlSpec& c : spec.controls) {
        const RECT expected = scale_rect(c.x, c.y, c.width, c.height, dpi);
        const RECT r = rect_in_parent(platform::ui::control_handle(c.id));
        EXPECT_EQ(r.left, expected.left) << c.id;
        EXPECT_EQ(r.top, expected.top) << c.id;
        EXPECT_EQ(r.right, expected.right) << c.id;
        EXPECT_EQ(r.bottom, expected.bottom) << c.id;
      }
      // Fonts: the button's own at -13 scaled, every other the GUI font scaled.
      EXPECT_EQ(font_height(platform::ui::control_handle(kButton)), scale_length(-13, dpi));
      for (int id : {kList, kLabel, kBoxEdit})
        EXPECT_EQ(font_height(platform::ui::control_handle(id)), scale_length(gui_height, dpi)) << id;
      // The list's lines: its font's lines and 4 pixels at 96, both scaled.
      if (dpi == 96) {
        EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), item_height);
      } else {
        // At 144 the 4-pixel gap scales to 6, so the item height must exceed the 96 height by more
        // than 2.
        EXPECT_GT(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), item_height + scale_length(4, dpi) - 4);
      }
    }
    // Destroying the window ends the modal loop, so show_window_modal returns 0.
    platform::ui::destroy_window();
  };
  // The events must be registered before show_window_modal, because created runs inside it.
  platform::ui::set_events(events);
  ASSERT_EQ(platform::ui::show_window_modal(spec), 0);
}

// ---- comctl32's subclass functions ----

TEST(CommonControls, SubclassFunctionsAreFoundByOrdinalWhereTheirNamesAreNotExported) {
  HMODULE ordinal_only = LoadLibraryA(ORDINAL_ONLY_COMCTL_DLL);
  ASSERT_NE(ordinal_only, nullptr);
  // This module exports the subclass functions only by number, so looking them up by name must
  // fail.
  ASSERT_EQ(GetProcAddress(ordinal_only, "SetWindowSubclass"), nullptr);  // as 5.82: no names
  const platform::ui::CommonControls c = platform::ui::resolve_common_controls(ordinal_only);
  ASSERT_NE(c.init_common_controls_ex, nullptr);
  ASSERT_NE(c.set_window_subclass, nullptr);
  ASSERT_NE(c.remove_window_subclass, nullptr);
  ASSERT_NE(c.def_subclass_proc, nullptr);
  // Each pointer reaches its own function (each returns its ordinal).
  EXPECT_EQ(c.init_common_controls_ex(nullptr), 1);
  EXPECT_EQ(c.set_window_subclass(nullptr, nullptr, 0, 0), 410);
  EXPECT_EQ(c.remove_window_subclass(nullptr, nullptr, 0), 412);
  EXPECT_EQ(c.def_subclass_proc(nullptr, 0, 0, 0), 413);
  FreeLibrary(ordinal_only);
}

TEST(CommonControls, TheSystemsComctl32GivesTheNamedFunctionsAndOtherModulesNone) {
  HMODULE comctl = static_cast<HMODULE>(platform::load_system_dll("comctl32.dll"));
  ASSERT_NE(comctl, nullptr);
  const platform::ui::CommonControls c = platform::ui::resolve_common_controls(comctl);
  // On the system comctl32 the resolver returns the same addresses that a direct lookup gives: by
  // name for InitCommonControlsEx, and by ordinals 410, 412 and 413 for the subclass functions.
  EXPECT_EQ(reinterpret_cast<void*>(c.init_common_controls_ex),
            reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")));
  EXPECT_EQ(reinterpret_cast<void*>(c.set_window_subclass), reinterpret_cast<void*>(GetProcAddress(comctl, MAKEINTRESOURCEA(410))));
  EXPECT_EQ(reinterpret_cast<void*>(c.remove_window_subclass), reinterpret_cast<void*>(GetProcAddress(comctl, MAKEINTRESOURCEA(412))));
  EXPECT_EQ(reinterpret_cast<void*>(c.def_subclass_proc), reinterpret_cast<void*>(GetProcAddress(comctl, MAKEINTRESOURCEA(413))));
  EXPECT_NE(c.def_subclass_proc, nullptr);
  // All or none: user32 has numbered exports but no InitCommonControlsEx.
  const platform::ui::CommonControls none = platform::ui::resolve_common_controls(GetModuleHandleA("user32.dll"));
  EXPECT_EQ(none.init_common_controls_ex, nullptr);
  EXPECT_EQ(none.set_window_subclass, nullptr);
  EXPECT_EQ(none.def_subclass_proc, nullptr);
  // A null module resolves nothing.
  EXPECT_EQ(platform::ui::resolve_common_controls(nullptr).set_window_subclass, nullptr);
}

}  // namespace
