#pragma once
// The two folder pages (2: program folder, 3: database folder): their
// defaults, the browse buttons, and the required- and free-space labels.
#include <cstdint>
#include <string>

namespace wizard {

// Program folder offered when the program box is empty on entering page 2.
constexpr const char* kDefaultProgramFolder = "C:\\Program Files\\PelmoraSystem\\";
// Appended to the program folder to make the database default.
constexpr const char* kDatabaseSubfolder = "mysql\\";
// Appended to a folder chosen with the browse buttons.
constexpr const char* kBrowsedProgramSuffix = "\\OrvaneSoft\\PelmoraSystem\\";
constexpr const char* kBrowsedDatabaseSuffix = "\\OrvaneSoft\\mysql\\";
// Title of the folder browser on both pages.
constexpr const char* kBrowseTitle = "请选择要安装的目录";
// Free-space label of a box that holds nothing but blanks.
constexpr const char* kUnknownFreeSpace = "剩余空间：未知大小";

// count / 1,024,000 as text with exactly two decimals (half away from zero),
// no separators: 9,404,172 gives "9.18", -1 gives "0.00". Takes 64 bits so
// that a free-space count beyond 2,147,483,647 KB is shown as it is.
std::string FormatSizeNumber(int64_t count);
// FormatSizeNumber(count) + " GB".
std::string FormatGigabytes(int64_t count);

// "所需空间：" + FormatSizeNumber(bytes) + "MB".
std::string RequiredSpaceText(int64_t bytes);
// Free-space label for a folder box holding box_text, given the drive's free
// kilobytes (-1 when unknown): kUnknownFreeSpace when the text is empty after
// removing blanks, else "剩余空间：" + FormatGigabytes(free_kilobytes).
std::string FreeSpaceText(const std::string& box_text, int64_t free_kilobytes);

// Entry actions of page 2: fills the program box with kDefaultProgramFolder
// when it holds only blanks (left untouched otherwise), then writes the
// required space of the program archive.
void EnterProgramFolderPage();
// Entry actions of page 3: fills the database box with the program box's
// text + "mysql\" when it holds only blanks, then writes the required space
// of the database archive.
void EnterDatabaseFolderPage();

// A typed folder taken as that folder: text + "\" when its last character
// other than ASCII blanks is not a separator ("\" that is a character of its
// own, not the trail byte of a GBK character, or "/"); text that is empty or
// only blanks (full-width ones too) is returned unchanged. Folder and file names are joined without a separator, so
// "C:\Shop" must become "C:\Shop\" before anything is joined to it.
std::string WithFinalBackslash(const std::string& text);

// Leaving page 2 or 3 (either way): the page's folder box gets its final
// backslash (WithFinalBackslash), so the box shows the folder that the
// database default, the log, the shortcuts and the registrations will use.
// Any other page: nothing.
void LeaveFolderPage(int page);

// Click of 按钮1: a chosen folder F puts F + "\OrvaneSoft\PelmoraSystem\"
// into the program box; Cancel changes nothing.
void BrowseProgramFolder();
// Click of 按钮2: a chosen folder F puts F + "\OrvaneSoft\mysql\" into the
// database box; Cancel fills an all-blank database box from the program box
// as on entering page 3.
void BrowseDatabaseFolder();

// Text changed of 编辑框_安装目录 / 编辑框_数据目录: rewrites the page's
// free-space label from the drive named by the box's first character.
void ProgramFolderEdited();
void DatabaseFolderEdited();

}  // namespace wizard
