#pragma once
// The window toolkit: one modal wizard window built from a description table,
// its controls addressed by their stable control IDs (wizard/control_ids.h),
// and the events the wizard handles. No windows.h here, so wizard code stays
// free of Win32. Texts are GBK byte strings.
//
// Threads: the thread that calls initialise() is the interface thread and owns
// every window. Any control operation below may be called from another thread
// (the install worker): it is carried out on the interface thread while the
// caller waits (a sent message), so handlers such as text changed also run on
// the interface thread. message_box is the exception: it shows the box on the
// calling thread. Operations on an unknown ID, or before the window exists, do
// nothing and return 0 / empty / -1.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

// The control kinds of the wizard layout.
enum class Kind {
  TransLabel,   // 透明标签: text drawn over whatever lies behind it
  Label,        // 标签: text on its own painted background, no prefix processing
  EditBox,      // 编辑框: EDIT
  Button,       // 按钮: BUTTON push button
  CheckBox,     // 选择框: BUTTON auto check box
  ListBox,      // 列表框: LISTBOX
  ProcessBar,   // 进度条: msctls_progress32
  ShapeBox,     // 外形框: drawn frame holding other controls
  PageControl,  // 高级选择夹: multi-page container, no tab headers
  Zip,          // ZIP压缩: no window; the install worker drives the extraction
                // component (platform/zip_extract.h) itself
};

// Settings of a control (combine with |). Unset alignment means left/top.
enum Flag : uint32_t {
  kTabStop = 1u << 0,
  kDisabled = 1u << 1,     // starts disabled
  kChecked = 1u << 2,      // CheckBox starts ticked
  kInvisible = 1u << 3,    // never shown (ZIP)
  kAlignRight = 1u << 4,   // text right-aligned
  kAlignCentre = 1u << 5,  // text centred horizontally
  kVCentre = 1u << 6,      // one line, vertically centred
  kWordWrap = 1u << 7,     // word-wrapped from the top
  kMultiLine = 1u << 8,    // EditBox: multi-line, wrapped at the box's width
  kSunkenEdge = 1u << 9,   // sunken client edge
  kThinBorder = 1u << 10,  // one-pixel border
  kVScroll = 1u << 11,     // vertical scroll bar
  kAutoHScroll = 1u << 12, // EditBox: one line scrolling horizontally
  kNoBorder = 1u << 13,    // explicitly no border at all
};

// An RGB colour as 0x00BBGGRR (the Win32 COLORREF layout).
constexpr uint32_t rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}
constexpr uint32_t kNoColour = 0xFFFFFFFFu;

// One control of the layout. Position is relative to the parent's client
// area; among siblings an earlier entry lies in front of a later one.
struct ControlSpec {
  int id = 0;
  Kind kind = Kind::Label;
  int parent = 0;   // ID of the window, the page container or a ShapeBox
  int page = -1;    // page of the page container the control lives on, -1 when none
  int x = 0, y = 0, width = 0, height = 0;
  std::string text;
  uint32_t flags = 0;
  uint32_t text_colour = kNoColour;  // kNoColour: black
  uint32_t back_colour = kNoColour;  // kNoColour: none / system default
  uint32_t frame_colour = kNoColour; // ShapeBox outline
  int font_height = 0;               // 0: the default GUI font; else a LOGFONT height (e.g. -14)
  int font_weight = 0;               // FW_* weight with font_height
  int page_count = 0;                // PageControl: number of pages
};

// The window: borderless, not resizable, own task-bar button, no icon,
// centred on the screen; its background is a JPEG carried as an RCDATA
// resource of the running program.
struct WindowSpec {
  int id = 0;
  std::string title;
  int width = 0, height = 0;
  int background_resource = 0;  // RCDATA resource ID of the JPEG; 0: plain fill
  std::vector<ControlSpec> controls;
};

// Event handlers of the one window. Each may be empty.
struct Events {
  std::function<void()> created;           // window and all controls exist
  std::function<bool()> can_be_closed;     // user/system close request; false keeps the window
  std::function<void(int id)> clicked;     // Button clicked
  std::function<void(int id)> text_changed;// EditBox changed by the user, or once per set_text
  std::function<void(int code)> notice;    // a post_notice() arrived (interface thread)
};

// Prepares the toolkit on the calling thread (which becomes the interface
// thread): OleInitialize, the common controls. False when COM failed.
bool initialise();

// Style 1 draws the standard controls flat with a one-pixel frame in
// RGB(123, 158, 189); 0 is the system look. Call before the window exists.
void enable_visual_style(int style);

// Installs the handlers of the window's events (replaces earlier ones).
void set_events(Events events);

// Creates the window and its controls from spec, raises created, runs its own
// message loop and returns 0 once the window is destroyed; -1 when the window
// could not be created (a message box says so).
int show_window_modal(const WindowSpec& spec);

// Pumps messages for as long as any top-level window of the program exists.
void run_message_loop();

// Label / TransLabel / EditBox: replaces the text and repaints (a TransLabel
// repaints the area under it too). On an EditBox raises text changed exactly
// once, even when the text is unchanged.
void set_text(int id, const std::string& text);
// A copy of the control's window text; empty for an unknown ID.
std::string get_text(int id);
// Button / CheckBox: replaces the caption.
void set_caption(int id, const std::string& text);
// 1 disables the control, 0 enables it.
void set_disabled(int id, int disabled);
// PageControl: shows page `page` (0-based); only that page's controls are
// visible afterwards. Out-of-range pages are ignored.
void set_current_page(int id, int page);
// PageControl: the page shown, -1 for an unknown ID.
int get_current_page(int id);
// ProcessBar: each value is clamped to 0..32767; the range is (smaller,
// larger) of the two bounds; the position is clamped into the range.
void set_progress_minimum(int id, int value);
void set_progress_maximum(int id, int value);
void set_progress_position(int id, int value);
// ProcessBar: the position shown (after clamping); -1 for an unknown ID.
int get_progress_position(int id);
// CheckBox: 1 when ticked, else 0.
int get_checked(int id);
// ListBox: appends text; the new index, -1 on failure.
int list_add(int id, const std::string& text);
// ListBox: makes item `index` the topmost visible one as far as it can scroll.
void list_set_top(int id, int index);

// Writes that do not wait, for a thread reporting progress faster than the
// window can draw it (the install worker). On the interface thread, and
// before initialise, each takes effect at once. From another thread it is
// queued and the caller goes on: the interface thread applies the queued
// writes in the order they were made, in batches (15 a second at most), each
// list with its redraw off during the batch and shown once at its end with
// its newest line as the top visible one; a batch is a few short steps, and
// the window answers other messages between them. Everything a thread posted
// is applied before any later waiting operation of the same thread runs,
// before its later post_notice is raised and before its message_box appears.
//
// ListBox: appends text and keeps the newest line in view (list_add, then
// list_set_top with its index).
void post_list_line(int id, const std::string& text);
// ProcessBar: set_progress_minimum then set_progress_maximum.
void post_progress_range(int id, int minimum, int maximum);
// ProcessBar: set_progress_position.
void post_progress_position(int id, int value);
// Waits until everything this thread posted is applied and the lists and
// progress bars are painted; the interface thread applies them a short step
// per request and answers other messages in between. Nothing to wait for on
// the interface thread.
void flush_posted_writes();

// Message box flags the wizard uses.
constexpr int kMbOk = 0;
constexpr int kMbIconHand = 16;
constexpr int kMbIconExclamation = 48;
constexpr int kMbRetryCancel = 5;  // MB_RETRYCANCEL
constexpr int kAnswerRetry = 4;    // IDRETRY
// MessageBoxW with no owner on the calling thread; MB_TASKMODAL is added
// unless MB_SYSTEMMODAL (0x1000) is in flags. title nullptr: "信息：". Returns
// the button pressed (IDOK = 1). Everything the calling thread posted is
// applied and painted before the box appears (flush_posted_writes).
int message_box(const std::string& text, int flags, const char* title);

// Interface thread: runs wait (a short wait for another thread that blocks the
// window meanwhile) with the busy pointer shown, then shows the pointer as it
// was.
void with_busy_pointer(const std::function<void()>& wait);

// Closes the window as the program's own act: can be closed is not raised.
// The destruction is posted; show_window_modal returns once it happened.
void destroy_window();

// Any thread: delivers notice(code) on the interface thread, without waiting.
// The install worker uses it to tell the window it has finished.
void post_notice(int code);

// Registers the routine run once when the program ends, however it ends
// (return from main, or end_program on any thread). Call before StartUp.
void register_exit_routine(void (*routine)());

// Runs the exit routine and the toolkit's shutdown on the interface thread,
// then ends the process with `code`. From another thread it hands this over
// to the interface thread, waits and never returns.
[[noreturn]] void end_program(int code);

}  // namespace platform::ui
