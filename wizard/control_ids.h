#pragma once
// Stable control IDs of the wizard window. Every control is a real child
// window whose GetDlgCtrlID() is the number below, so handlers, tests and
// screen readers address the same control by the same number. Never renumber:
// end-to-end tests and the automation library depend on these values.

namespace wizard::ids {

// The window itself and its direct children.
constexpr int kWizardWindow = 1000;   // 窗口 OrvanePelmora安装程序 (operations on the window)
constexpr int kSubtitleLabel = 1001;  // 透明标签_软件内容
constexpr int kTitleLabel = 1002;     // 透明标签_软件标题
constexpr int kZip = 1003;            // ZIP压缩 (no window; addressed for its events only)
constexpr int kExitButton = 1004;     // 按钮3
constexpr int kNextButton = 1005;     // 按钮_中间按钮
constexpr int kBackButton = 1006;     // 按钮_第一按钮
constexpr int kPageContainer = 1007;  // 高级选择夹1

// Page 0: welcome.
constexpr int kWelcomeLabel = 1100;  // 标签1

// Page 1: licence agreement.
constexpr int kLicenceEdit = 1110;  // 编辑框_软件授权协议

// Page 2: program folder.
constexpr int kProgramFreeSpaceLabel = 1120;      // 标签_剩余空间
constexpr int kProgramRequiredSpaceLabel = 1121;  // 标签_所需空间
constexpr int kProgramFrameCaption = 1122;        // 标签3
constexpr int kProgramFrame = 1123;               // 外形框2
constexpr int kProgramPageText = 1124;            // 透明标签_软件内容1
constexpr int kProgramBrowseButton = 1125;        // 按钮1 (inside 外形框2)
constexpr int kProgramFolderEdit = 1126;          // 编辑框_安装目录 (inside 外形框2)

// Page 3: database folder.
constexpr int kDatabasePageText = 1130;            // 透明标签_软件内容2
constexpr int kDatabaseFrameCaption = 1131;        // 标签4
constexpr int kDatabaseFrame = 1132;               // 外形框3
constexpr int kDatabaseRequiredSpaceLabel = 1133;  // 标签_所需空间1
constexpr int kDatabaseFreeSpaceLabel = 1134;      // 标签_剩余空间1
constexpr int kDatabaseBrowseButton = 1135;        // 按钮2 (inside 外形框3)
constexpr int kDatabaseFolderEdit = 1136;          // 编辑框_数据目录 (inside 外形框3)

// Page 4: shortcut choices.
constexpr int kProgramsMenuCheck = 1140;     // 选择框_程序菜单
constexpr int kStartMenuCheck = 1141;        // 选择框_开始菜单
constexpr int kShortcutHintLabel = 1142;     // 标签5
constexpr int kDesktopShortcutCheck = 1143;  // 选择框_桌面快捷方式
constexpr int kShortcutPageText = 1144;      // 透明标签_软件内容3

// Page 5: copy progress.
constexpr int kCopyList = 1150;      // 列表框1
constexpr int kCopyProgress = 1151;  // 进度条1

// Page 6: shortcuts and registration.
constexpr int kRegisterList = 1160;        // 列表框2
constexpr int kComponentsPageText = 1161;  // 透明标签_软件内容4

// Page 7: finish.
constexpr int kFinishText = 1170;  // 透明标签_软件内容5

}  // namespace wizard::ids
