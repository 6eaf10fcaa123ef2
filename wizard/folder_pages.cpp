#include "wizard/folder_pages.h"

#include "install/payloads.h"
#include "platform/browse_folder.h"
#include "platform/lead_bytes.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/toolkit.h"
#include "wizard/control_ids.h"

namespace wizard {

namespace {

bool only_blanks(const std::string& text) {
  return platform::remove_all_spaces(text, platform::gbk_lead_bytes()).empty();
}

// The database default: the program box's text as it stands now + "mysql\".
void fill_empty_database_box() {
  if (only_blanks(platform::ui::get_text(ids::kDatabaseFolderEdit)))
    platform::ui::set_text(ids::kDatabaseFolderEdit, platform::ui::get_text(ids::kProgramFolderEdit) + kDatabaseSubfolder);
}

void update_free_space(int box, int label) {
  const std::string text = platform::ui::get_text(box);
  // The drive is only asked about when the label will show it.
  const int64_t free_kilobytes = only_blanks(text) ? -1 : platform::disk_free_kilobytes64(text);
  platform::ui::set_text(label, FreeSpaceText(text, free_kilobytes));
}

}  // namespace

std::string FormatSizeNumber(int64_t count) {
  return platform::number_to_text(static_cast<double>(count) / 1024000.0, 2, false);
}

std::string FormatGigabytes(int64_t count) { return FormatSizeNumber(count) + " GB"; }

std::string RequiredSpaceText(int64_t bytes) { return "所需空间：" + FormatSizeNumber(bytes) + "MB"; }

std::string FreeSpaceText(const std::string& box_text, int64_t free_kilobytes) {
  if (only_blanks(box_text)) return kUnknownFreeSpace;
  return "剩余空间：" + FormatGigabytes(free_kilobytes);
}

std::string WithFinalBackslash(const std::string& text) {
  if (only_blanks(text)) return text;
  // Blanks after the last separator are left as typed (the boxes keep
  // blanks); only a text whose last visible character is not a separator
  // lacks its backslash.
  std::string visible = text;
  while (!visible.empty() && visible.back() == ' ') visible.pop_back();
  if (!visible.empty() && (visible.back() == '/' || platform::last_backslash_position(visible, platform::gbk_lead_bytes()) ==
                                                          visible.size() - 1))
    return text;
  return text + "\\";
}

void LeaveFolderPage(int page) {
  if (page != 2 && page != 3) return;
  const int box = page == 2 ? ids::kProgramFolderEdit : ids::kDatabaseFolderEdit;
  const std::string text = platform::ui::get_text(box);
  const std::string folder = WithFinalBackslash(text);
  if (folder != text) platform::ui::set_text(box, folder);
}

void EnterProgramFolderPage() {
  if (only_blanks(platform::ui::get_text(ids::kProgramFolderEdit)))
    platform::ui::set_text(ids::kProgramFolderEdit, kDefaultProgramFolder);
  platform::ui::set_text(ids::kProgramRequiredSpaceLabel,
               RequiredSpaceText(install::payload_listed_length(install::Payload::ProgramArchive)));
}

void EnterDatabaseFolderPage() {
  fill_empty_database_box();
  platform::ui::set_text(ids::kDatabaseRequiredSpaceLabel,
               RequiredSpaceText(install::payload_listed_length(install::Payload::DatabaseArchive)));
}

void BrowseProgramFolder() {
  const std::string chosen = platform::browse_for_folder(kBrowseTitle, false);
  if (chosen.empty()) return;
  platform::ui::set_text(ids::kProgramFolderEdit, chosen + kBrowsedProgramSuffix);
}

void BrowseDatabaseFolder() {
  const std::string chosen = platform::browse_for_folder(kBrowseTitle, false);
  if (!chosen.empty()) {
    platform::ui::set_text(ids::kDatabaseFolderEdit, chosen + kBrowsedDatabaseSuffix);
    return;
  }
  fill_empty_database_box();
}

void ProgramFolderEdited() { update_free_space(ids::kProgramFolderEdit, ids::kProgramFreeSpaceLabel); }

void DatabaseFolderEdited() { update_free_space(ids::kDatabaseFolderEdit, ids::kDatabaseFreeSpaceLabel); }

}  // namespace wizard
