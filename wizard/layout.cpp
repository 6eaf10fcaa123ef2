#include "wizard/layout.h"

#include "wizard/control_ids.h"
#include "wizard/resource_ids.h"
#include "wizard/texts.h"

namespace wizard {

const char kWindowTitle[] = "OrvanePelmora安装程序";

namespace {

using platform::ui::Kind;
constexpr uint32_t kBlack = platform::ui::rgb(0, 0, 0);
constexpr uint32_t kWhite = platform::ui::rgb(255, 255, 255);
constexpr uint32_t kFrameGrey = platform::ui::rgb(192, 192, 192);

platform::ui::ControlSpec control(int id, Kind kind, int parent, int page, int x, int y, int w, int h, const char* text,
                        uint32_t flags, uint32_t text_colour = kBlack, uint32_t back_colour = platform::ui::kNoColour) {
  platform::ui::ControlSpec c;
  c.id = id;
  c.kind = kind;
  c.parent = parent;
  c.page = page;
  c.x = x;
  c.y = y;
  c.width = w;
  c.height = h;
  c.text = text;
  c.flags = flags;
  c.text_colour = text_colour;
  c.back_colour = back_colour;
  return c;
}

// The three command buttons and the two browse buttons share one font.
platform::ui::ControlSpec button(int id, int parent, int x, int y, int w, int h, const char* text, uint32_t extra = 0) {
  platform::ui::ControlSpec c = control(id, Kind::Button, parent, -1, x, y, w, h, text, platform::ui::kTabStop | extra);
  c.font_height = -13;
  c.font_weight = 400;
  return c;
}

// One-line label of the folder pages: left-aligned, vertically centred, black on white.
platform::ui::ControlSpec line_label(int id, int page, int x, int y, int w, int h, const char* text,
                           uint32_t colour = kBlack) {
  return control(id, Kind::Label, ids::kPageContainer, page, x, y, w, h, text, platform::ui::kVCentre, colour, kWhite);
}

platform::ui::ControlSpec page_text(int id, int page, int x, int y, int w, int h, const char* text) {
  return control(id, Kind::TransLabel, ids::kPageContainer, page, x, y, w, h, text, platform::ui::kWordWrap);
}

platform::ui::ControlSpec shape_box(int id, int page, int x, int y, int w, int h) {
  platform::ui::ControlSpec c = control(id, Kind::ShapeBox, ids::kPageContainer, page, x, y, w, h, "", 0, kBlack, kWhite);
  c.frame_colour = kFrameGrey;
  return c;
}

platform::ui::ControlSpec folder_edit(int id, int parent) {
  return control(id, Kind::EditBox, parent, -1, 16, 16, 360, 24, "",
                 platform::ui::kAutoHScroll | platform::ui::kSunkenEdge | platform::ui::kTabStop, kBlack, kWhite);
}

platform::ui::ControlSpec check_box(int id, int y, const char* text) {
  return control(id, Kind::CheckBox, ids::kPageContainer, 4, 16, y, 144, 16, text,
                 platform::ui::kChecked | platform::ui::kVCentre | platform::ui::kTabStop, kBlack, kWhite);
}

platform::ui::ControlSpec list_box(int id, int page, int x, int y, int w, int h) {
  return control(id, Kind::ListBox, ids::kPageContainer, page, x, y, w, h, "",
                 platform::ui::kSunkenEdge | platform::ui::kVScroll | platform::ui::kTabStop, kBlack, kWhite);
}

}  // namespace

platform::ui::WindowSpec wizard_window_spec() {
  platform::ui::WindowSpec w;
  w.id = ids::kWizardWindow;
  w.title = kWindowTitle;
  w.width = 600;
  w.height = 400;
  w.background_resource = IDR_WIZARD_BACKGROUND;
  const int win = ids::kWizardWindow;
  const int pages = ids::kPageContainer;

  auto& c = w.controls;
  // Direct children of the window, front to back.
  c.push_back(control(ids::kSubtitleLabel, Kind::TransLabel, win, -1, 51, 84, 496, 18, "透明标签",
                      platform::ui::kAlignRight | platform::ui::kVCentre));
  platform::ui::ControlSpec title = control(ids::kTitleLabel, Kind::TransLabel, win, -1, 51, 62, 496, 24, "透明标签",
                                  platform::ui::kAlignRight | platform::ui::kVCentre);
  title.font_height = -14;
  title.font_weight = 700;
  c.push_back(title);
  c.push_back(control(ids::kZip, Kind::Zip, win, -1, 48, 312, 26, 26, "", platform::ui::kInvisible));
  c.push_back(button(ids::kExitButton, win, 472, 316, 80, 32, "退 出"));
  c.push_back(button(ids::kNextButton, win, 376, 316, 80, 32, "下一步"));
  c.push_back(button(ids::kBackButton, win, 280, 316, 80, 32, "上一步", platform::ui::kDisabled));
  platform::ui::ControlSpec container = control(pages, Kind::PageControl, win, -1, 48, 108, 504, 200, "", 0, kBlack, kWhite);
  container.page_count = 8;
  c.push_back(container);

  // Page 0: welcome.
  c.push_back(control(ids::kWelcomeLabel, Kind::Label, pages, 0, 16, 18, 472, 160, kWelcomeText, platform::ui::kWordWrap,
                      kBlack, kWhite));
  // Page 1: licence agreement; editable, selection hidden when unfocused, no border.
  c.push_back(control(ids::kLicenceEdit, Kind::EditBox, pages, 1, 19, 19, 469, 169, kLicenceText,
                      platform::ui::kMultiLine | platform::ui::kNoBorder | platform::ui::kTabStop, platform::ui::rgb(96, 96, 96), kWhite));
  // Page 2: program folder.
  c.push_back(line_label(ids::kProgramFreeSpaceLabel, 2, 16, 175, 120, 16, "剩余空间："));
  c.push_back(line_label(ids::kProgramRequiredSpaceLabel, 2, 16, 159, 120, 16, "所需空间：21.5MB"));
  c.push_back(line_label(ids::kProgramFrameCaption, 2, 29, 83, 72, 24, " 目标文件夹"));
  c.push_back(shape_box(ids::kProgramFrame, 2, 16, 95, 464, 56));
  c.push_back(page_text(ids::kProgramPageText, 2, 16, 15, 472, 72, kProgramFolderText));
  // Page 3: database folder.
  c.push_back(page_text(ids::kDatabasePageText, 3, 16, 16, 472, 72, kDatabaseFolderText));
  c.push_back(line_label(ids::kDatabaseFrameCaption, 3, 29, 81, 72, 24, " 目标文件夹"));
  c.push_back(shape_box(ids::kDatabaseFrame, 3, 16, 93, 464, 56));
  c.push_back(line_label(ids::kDatabaseRequiredSpaceLabel, 3, 16, 157, 120, 16, "所需空间：6.21MB"));
  c.push_back(line_label(ids::kDatabaseFreeSpaceLabel, 3, 16, 173, 120, 16, "剩余空间："));
  // Page 4: shortcut choices.
  c.push_back(check_box(ids::kProgramsMenuCheck, 165, "创建程序菜单"));
  c.push_back(check_box(ids::kStartMenuCheck, 145, "创建开始菜单"));
  c.push_back(line_label(ids::kShortcutHintLabel, 4, 16, 101, 224, 16, "请在要创建的项目前打勾，否则将不创建：",
                         platform::ui::rgb(255, 0, 0)));
  c.push_back(check_box(ids::kDesktopShortcutCheck, 125, "创建桌面快捷方式"));
  c.push_back(page_text(ids::kShortcutPageText, 4, 16, 16, 472, 72, kShortcutText));
  // Page 5: copy progress.
  c.push_back(list_box(ids::kCopyList, 5, 8, 8, 488, 152));
  c.push_back(control(ids::kCopyProgress, Kind::ProcessBar, pages, 5, 8, 168, 488, 24, "", platform::ui::kThinBorder));
  // Page 6: shortcuts and registration.
  c.push_back(list_box(ids::kRegisterList, 6, 16, 83, 472, 104));
  c.push_back(page_text(ids::kComponentsPageText, 6, 16, 13, 472, 72, kComponentsText));
  // Page 7: finish.
  c.push_back(page_text(ids::kFinishText, 7, 24, 24, 456, 164, kFinishText));

  // Inside the frame boxes (positions relative to the box).
  c.push_back(button(ids::kProgramBrowseButton, ids::kProgramFrame, 384, 16, 64, 24, "浏 览"));
  c.push_back(folder_edit(ids::kProgramFolderEdit, ids::kProgramFrame));
  c.push_back(button(ids::kDatabaseBrowseButton, ids::kDatabaseFrame, 384, 16, 64, 24, "浏 览"));
  c.push_back(folder_edit(ids::kDatabaseFolderEdit, ids::kDatabaseFrame));
  return w;
}

}  // namespace wizard
