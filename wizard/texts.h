#pragma once
// The multi-paragraph texts of the wizard window's pages (GBK, CR LF).

namespace wizard {

extern const char kWelcomeText[];         // 标签1, page 0: thirteen lines
extern const char kLicenceText[];         // 编辑框_软件授权协议, page 1: 5,880 bytes
extern const char kProgramFolderText[];   // 透明标签_软件内容1, page 2
extern const char kDatabaseFolderText[];  // 透明标签_软件内容2, page 3
extern const char kShortcutText[];        // 透明标签_软件内容3, page 4
extern const char kComponentsText[];      // 透明标签_软件内容4, page 6
extern const char kFinishText[];          // 透明标签_软件内容5, page 7: thanks and contact block

}  // namespace wizard
