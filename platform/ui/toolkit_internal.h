#pragma once
// Internal to the window toolkit (only platform/ui/*.cpp include this): the
// state its parts share and what they call of each other. The parts:
//
//   interface_thread.cpp  which thread runs what, cross-thread operations,
//                         notices and the end of the process (its contract
//                         is stated at the top of that file)
//   painting.cpp          drawing the window background and the drawn controls
//   window_procs.cpp      the window classes and their window procedures
//   window_build.cpp      building the window from its description (with the
//                         JPEG background), the message loop, tearing down
//   scaling.cpp           the layout's lengths at the window's dots per inch
//   toolkit.cpp           the control operations of toolkit.h
//   posted_writes.cpp     list lines and progress posted without waiting,
//                         applied on the interface thread in batches
//   handler_times.cpp     the time each message takes, when asked for
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/toolkit.h"

namespace platform::ui {

// Posted to the wizard window: destroy it as the program's own act.
constexpr UINT kDestroy = WM_APP + 4;
// The frame colour of visual style 1.
constexpr COLORREF kFlatFrame = RGB(123, 158, 189);

// Window class names of the wizard window and of the drawn controls.
extern const char kWindowClass[];
extern const char kTransLabelClass[];
extern const char kLabelClass[];
extern const char kShapeBoxClass[];
extern const char kPageControlClass[];

// One control of the window: its description and what the toolkit keeps for
// it. GWLP_USERDATA of its window (and the subclass reference of a standard
// control) holds the Control's address, which stays put while the window
// exists (ControlTable).
struct Control {
  ControlSpec spec;
  HWND hwnd = nullptr;
  HFONT font = nullptr;   // owned when not the stock font
  HBRUSH brush = nullptr; // background brush for WM_CTLCOLOR*
  int current_page = 0;   // PageControl
  int progress_min = 0, progress_max = 100, progress_pos = 0;  // ProcessBar
  // EditBox: its initial text (spec.text) is still to be given to its window
  // (give_pending_text).
  bool text_pending = false;
};

// The controls of the window, one per ID, in the order of their first
// description. Made whole once, before any control window exists, and
// emptied when the window is torn down; in between no Control moves, so the
// addresses the control windows hold stay valid. A few dozen controls: found
// by looking through them.
class ControlTable {
 public:
  // The table becomes the controls of `specs`; a later description with an
  // ID already seen replaces the earlier one in its place.
  void fill(const std::vector<ControlSpec>& specs);
  // The control with this ID, or nullptr.
  Control* find(int id);
  void clear();
  Control* begin() { return controls_.get(); }
  Control* end() { return controls_.get() + count_; }

 private:
  std::unique_ptr<Control[]> controls_;
  size_t count_ = 0;
};

// Everything the toolkit knows of the one wizard window. Read and written on
// the interface thread only (interface_thread.cpp says how other threads get
// there), so nothing here is locked. The one reader elsewhere is
// window_handle(), which reads `window` as it is (tests use it).
struct WindowState {
  HWND window = nullptr;            // the wizard window while it exists
  int window_id = 0;                // its ID: controls with this parent sit on the window
  int style = 0;                    // visual style: 1 flat, 0 the system look
  Events events;                    // the wizard's handlers
  ControlTable controls;            // by control ID
  bool own_close = false;           // the program closes the window: can_be_closed is not asked
  int suppress_change = 0;          // EditBox whose own EN_CHANGE set_text swallows
  HBITMAP background = nullptr;     // the background picture at the window's size
  HFONT gui_font = nullptr;         // the GUI font asked for with the Chinese character set (shared)
  HWND last_focus = nullptr;        // control to refocus when the window is activated again
  int dpi = 96;                     // dots per inch the window is laid out at (scaling.h)
  int design_width = 0;             // the window's size at 96 dots per inch
  int design_height = 0;
  int background_resource = 0;      // RCDATA resource of the background picture, 0: none
};
extern WindowState g_wizard;

// ---- interface_thread.cpp ----

// True on the interface thread, and on any thread before initialise().
bool on_interface_thread();

// Runs op on the interface thread; a caller on another thread waits until it
// has run. Before initialise() it runs op on the caller.
void run_on_interface(const std::function<void()>& op);
// The hidden message-only window that receives other threads' requests;
// nullptr before initialise().
HWND dispatch_window();

// ---- posted_writes.cpp ----

// Messages of the dispatch window that posted_writes.cpp handles.
constexpr UINT kApplyPosted = WM_APP + 5;  // a batch of posted writes is due
constexpr UINT_PTR kPostedTimer = 1;       // WM_TIMER: the delayed batch is due
// Interface thread: applies every write posted so far, in order, whole. Run
// before any operation sent by another thread and before a notice, so those
// see every write their sender posted before them.
void apply_posted_writes();
// Interface thread: the dispatch window got kApplyPosted (with its wParam)
// or WM_TIMER kPostedTimer; returns the message's result.
LRESULT on_posted_writes_due(HWND dispatch, UINT msg, WPARAM wp);

// ---- handler_times.cpp ----

// Interface thread, once, before anything is timed: reads
// SETUP_HANDLER_TIMES and opens its file (a new file only).
void open_handler_times();
// One timed span of the interface thread, from construction to destruction:
// what it is (a single word), the message and the control ID it concerns
// (0 when none). Writes its line at its end when the times were asked for;
// otherwise, and on other threads, does nothing.
class HandlerSpan {
 public:
  HandlerSpan(const char* what, unsigned message, int id);
  ~HandlerSpan();
  HandlerSpan(const HandlerSpan&) = delete;
  HandlerSpan& operator=(const HandlerSpan&) = delete;

 private:
  const char* what_ = nullptr;  // nullptr: not timed
  unsigned message_ = 0;
  int id_ = 0;
  int depth_ = 0;
  long long start_ = 0;
};

// ---- toolkit.cpp ----

enum class Bound { Minimum, Maximum, Position };
// ProcessBar c, interface thread: sets one bound or the position in c's state
// as set_progress_minimum / _maximum / _position do (clamped, the range
// ordered), without showing it.
void update_progress(Control& c, Bound which, int value);
// ProcessBar c: gives its window c's range and position.
void show_progress(Control& c);

// ---- window_build.cpp ----

// The control with that ID while its window exists, else nullptr.
Control* find(int id);
// The control whose window is hwnd, nullptr for windows the toolkit did not build.
Control* find_by_hwnd(HWND hwnd);
// PageControl: shows the controls of `page` and hides those of every other page.
void show_page(Control& container, int page);
// Gives a multi-line edit box whose page is not shown at start its initial
// text, if it has not had it yet. Laying out a long word-wrapped text is the
// dearest part of building the window (tens of milliseconds under Wine), so
// such a box gets its text only when anything first needs it: its page is
// shown, or its text, a line or any other edit-box state is asked for or set
// (standard_subclass), whichever comes first. Nobody sees the box without it.
void give_pending_text(Control& c);
// Lays the window out again at `dpi` (WM_DPICHANGED): the window takes
// window_rect (screen coordinates, the rect Windows suggests), every control
// its rect and font at that scale, the background picture that size.
void lay_out_at_dpi(int dpi, const RECT& window_rect);

// ---- painting.cpp ----

// The window text of hwnd as the system holds it (UTF-16).
std::wstring wide_window_text(HWND hwnd);
// The window text of hwnd in GBK; a character GBK cannot hold becomes '?'.
std::string window_text(HWND hwnd);
// The control's text colour, black when it has none.
COLORREF text_colour_of(const Control& c);
// The wizard window's background (its picture, else the button face) into dc.
void paint_window_background(HDC dc);
// A drawn control (TransLabel, Label, ShapeBox, PageControl) into dc.
void paint_drawn(Control& c, HDC dc);
// WM_PAINT of hwnd through an off-screen bitmap: paint draws into it, then it
// is copied to the window in one go.
void paint_buffered(HWND hwnd, const std::function<void(HDC)>& paint);
// Visual style 1's push button (an owner-drawn BUTTON).
void draw_flat_button(const DRAWITEMSTRUCT* item);
// Visual style 1's one-pixel frame over a standard control's non-client edge;
// false when the control has no edge or border to replace.
bool paint_flat_frame(HWND hwnd, const Control& c);

// ---- window_procs.cpp ----

// Registers the wizard window's class and the drawn controls' classes once;
// false when one could not be registered.
bool register_classes();
// Subclass procedure of EditBox, ListBox and ProcessBar windows; its reference
// data is the Control.
LRESULT CALLBACK standard_subclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref);

}  // namespace platform::ui
