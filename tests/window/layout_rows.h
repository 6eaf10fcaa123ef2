/*
 * A table of the wizard's controls, one Row each, giving the identity, placement and styles a live
 * control must match. The layout test looks up each row's control and checks its parent, rect,
 * text, enabled state and style bits. The scaling test multiplies the same rects by the scale and
 * measures the texts of the label and button rows. Both tests read kRows in order, and neither
 * changes it.
 */
#pragma once
// The wizard window's controls as designed, at 96 dots per inch: class,
// parent, page, position, size, initial text and state. Values are
// transcribed from the design, not taken from the program's own description
// table. Shared by the layout tests at 96 and the scaling tests.
#include <windows.h>
#include <commctrl.h>

#include "wizard/control_ids.h"
#include "wizard/texts.h"

namespace layout_rows {

// Bits are ORed into Row::checks. kStartsDisabled means the control must start disabled. kTab is
// checked both ways: WS_TABSTOP must be set exactly when the bit is. kTicked requires a check
// state of 1. Without kTicked the check state is not tested.
enum Check : unsigned { kNone = 0, kStartsDisabled = 1, kTab = 2, kTicked = 4 };

// One control as designed, at 96 dots per inch.
struct Row {
  int id;
  const char* name;  // for messages
  const char* cls;
  // The id of the parent control. W means the wizard window itself, which is compared with the
  // app's window and not looked up as a control.
  int parent;
  // The layout test expects a row to be visible exactly when page is negative or equals the page
  // shown.
  int page;  // -1: not on a page
  // Rect in parent coordinates at 96. The scaling test allows one pixel either way around
  // value*dpi/96; for example, x 51 at 120 dpi is 63.75, so 63 or 64 passes.
  int x, y, w, h;
  // nullptr skips the text comparison, while "" requires the control's text to be empty.
  const char* text;
  unsigned checks;
  // Every bit set here must be set in GWL_STYLE.
  DWORD style_required;
  // No bit set here may appear in GWL_STYLE.
  DWORD style_forbidden;
  // Every bit set here must be set in GWL_EXSTYLE; it is 0 except for the list boxes and folder
  // edits, which need WS_EX_CLIENTEDGE.
  DWORD ex_required;
  // No bit set here may appear in GWL_EXSTYLE. Rows that require WS_EX_CLIENTEDGE put 0 here, so
  // kEdges does not contradict them.
  DWORD ex_forbidden;
};

// Short name for the parent column: when it matches, the parent is the top-level window.
constexpr int W = wizard::ids::kWizardWindow;
// Short name for the page container, the parent of every row that has a page number except the
// browse buttons and folder edits inside the frames.
constexpr int P = wizard::ids::kPageContainer;
// Every extended border style, forbidden on rows that must draw without a frame.
constexpr DWORD kEdges = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME;
// Labels may have neither a border nor a tab stop, the latter because static texts must not take
// focus.
constexpr DWORD kLabelForbidden = WS_BORDER | WS_TABSTOP;
// WS_VSCROLL is not among them: an empty list box drops it until its items
// need the scroll bar.
constexpr DWORD kListStyle = LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT;

// Texts of the multi-paragraph controls are the program's own (their wording
// is free); all other texts are fixed by the design.
const Row kRows[] = {
    {wizard::ids::kSubtitleLabel, "透明标签_软件内容", "TransLabel", W, -1, 51, 84, 496, 18, nullptr, kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kTitleLabel, "透明标签_软件标题", "TransLabel", W, -1, 51, 62, 496, 24, nullptr, kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kExitButton, "按钮3", "Button", W, -1, 472, 316, 80, 32, "退 出", kTab, BS_MULTILINE, 0, 0, kEdges},
    {wizard::ids::kNextButton, "按钮_中间按钮", "Button", W, -1, 376, 316, 80, 32, "下一步", kTab, BS_MULTILINE, 0, 0, kEdges},
    {wizard::ids::kBackButton, "按钮_第一按钮", "Button", W, -1, 280, 316, 80, 32, "上一步", kTab | kStartsDisabled, BS_MULTILINE, 0, 0, kEdges},
    {wizard::ids::kPageContainer, "高级选择夹1", "PageControl", W, -1, 48, 108, 504, 200, "", kNone, 0, WS_BORDER, 0, kEdges},
    {wizard::ids::kWelcomeLabel, "标签1", "Label", P, 0, 16, 18, 472, 160, wizard::kWelcomeText, kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kLicenceEdit, "编辑框_软件授权协议", "Edit", P, 1, 19, 19, 469, 169, wizard::kLicenceText, kTab,
     ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, ES_READONLY | ES_NOHIDESEL | WS_VSCROLL | WS_HSCROLL | WS_BORDER, 0, kEdges},
    {wizard::ids::kProgramFreeSpaceLabel, "标签_剩余空间", "Label", P, 2, 16, 175, 120, 16, "剩余空间：", kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kProgramRequiredSpaceLabel, "标签_所需空间", "Label", P, 2, 16, 159, 120, 16, "所需空间：21.5MB", kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kProgramFrameCaption, "标签3", "Label", P, 2, 29, 83, 72, 24, " 目标文件夹", kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kProgramFrame, "外形框2", "ShapeBox", P, 2, 16, 95, 464, 56, "", kNone, 0, WS_BORDER, 0, kEdges},
    {wizard::ids::kProgramPageText, "透明标签_软件内容1", "TransLabel", P, 2, 16, 15, 472, 72, wizard::kProgramFolderText, kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kDatabasePageText, "透明标签_软件内容2", "TransLabel", P, 3, 16, 16, 472, 72, wizard::kDatabaseFolderText, kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kDatabaseFrameCaption, "标签4", "Label", P, 3, 29, 81, 72, 24, " 目标文件夹", kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kDatabaseFrame, "外形框3", "ShapeBox", P, 3, 16, 93, 464, 56, "", kNone, 0, WS_BORDER, 0, kEdges},
    {wizard::ids::kDatabaseRequiredSpaceLabel, "标签_所需空间1", "Label", P, 3, 16, 157, 120, 16, "所需空间：6.21MB", kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kDatabaseFreeSpaceLabel, "标签_剩余空间1", "Label", P, 3, 16, 173, 120, 16, "剩余空间：", kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kProgramsMenuCheck, "选择框_程序菜单", "Button", P, 4, 16, 165, 144, 16, "创建程序菜单", kTab | kTicked, BS_AUTOCHECKBOX | BS_MULTILINE, BS_LEFTTEXT, 0, kEdges},
    {wizard::ids::kStartMenuCheck, "选择框_开始菜单", "Button", P, 4, 16, 145, 144, 16, "创建开始菜单", kTab | kTicked, BS_AUTOCHECKBOX | BS_MULTILINE, BS_LEFTTEXT, 0, kEdges},
    {wizard::ids::kShortcutHintLabel, "标签5", "Label", P, 4, 16, 101, 224, 16, "请在要创建的项目前打勾，否则将不创建：", kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kDesktopShortcutCheck, "选择框_桌面快捷方式", "Button", P, 4, 16, 125, 144, 16, "创建桌面快捷方式", kTab | kTicked, BS_AUTOCHECKBOX | BS_MULTILINE, BS_LEFTTEXT, 0, kEdges},
    {wizard::ids::kShortcutPageText, "透明标签_软件内容3", "TransLabel", P, 4, 16, 16, 472, 72, wizard::kShortcutText, kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kCopyList, "列表框1", "ListBox", P, 5, 8, 8, 488, 152, "", kTab, kListStyle, LBS_SORT | LBS_MULTIPLESEL | LBS_EXTENDEDSEL, WS_EX_CLIENTEDGE, 0},
    {wizard::ids::kCopyProgress, "进度条1", "msctls_progress32", P, 5, 8, 168, 488, 24, "", kNone, WS_BORDER, PBS_SMOOTH | PBS_VERTICAL | WS_TABSTOP, 0, kEdges},
    {wizard::ids::kRegisterList, "列表框2", "ListBox", P, 6, 16, 83, 472, 104, "", kTab, kListStyle, LBS_SORT | LBS_MULTIPLESEL | LBS_EXTENDEDSEL, WS_EX_CLIENTEDGE, 0},
    {wizard::ids::kComponentsPageText, "透明标签_软件内容4", "TransLabel", P, 6, 16, 13, 472, 72, wizard::kComponentsText, kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kFinishText, "透明标签_软件内容5", "TransLabel", P, 7, 24, 24, 456, 164, wizard::kFinishText, kNone, 0, kLabelForbidden, 0, kEdges},
    {wizard::ids::kProgramBrowseButton, "按钮1", "Button", wizard::ids::kProgramFrame, 2, 384, 16, 64, 24, "浏 览", kTab, BS_MULTILINE, 0, 0, kEdges},
    {wizard::ids::kProgramFolderEdit, "编辑框_安装目录", "Edit", wizard::ids::kProgramFrame, 2, 16, 16, 360, 24, "", kTab, ES_AUTOHSCROLL, ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE, 0},
    {wizard::ids::kDatabaseBrowseButton, "按钮2", "Button", wizard::ids::kDatabaseFrame, 3, 384, 16, 64, 24, "浏 览", kTab, BS_MULTILINE, 0, 0, kEdges},
    {wizard::ids::kDatabaseFolderEdit, "编辑框_数据目录", "Edit", wizard::ids::kDatabaseFrame, 3, 16, 16, 360, 24, "", kTab, ES_AUTOHSCROLL, ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE, 0},
};

}  // namespace layout_rows
