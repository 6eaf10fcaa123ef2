#include "wizard/folder_pages.h"

#include "install/payloads.h"
#include "platform/browse_folder.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui/toolkit.h"
#include "wizard/control_ids.h"

namespace wizard {

namespace {

bool only_blanks(const std::string& text) {
  return platform::remove_all_spaces(text, platform::system_lead_bytes()).empty();
}

// The database default: the program box's text as it stands now + "mysql\".
void fill_empty_database_box() {
  if (only_blanks(ui::get_text(ids::kDatabaseFolderEdit)))
    ui::set_text(ids::kDatabaseFolderEdit, ui::get_text(ids::kProgramFolderEdit) + kDatabaseSubfolder);
}

void update_free_space(int box, int label) {
  const std::string text = ui::get_text(box);
  // The drive is only asked about when the label will show it.
  const int64_t free_kilobytes = only_blanks(text) ? -1 : platform::disk_free_kilobytes64(text);
  ui::set_text(label, FreeSpaceText(text, free_kilobytes));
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

void EnterProgramFolderPage() {
  if (only_blanks(ui::get_text(ids::kProgramFolderEdit)))
    ui::set_text(ids::kProgramFolderEdit, kDefaultProgramFolder);
  ui::set_text(ids::kProgramRequiredSpaceLabel,
               RequiredSpaceText(install::payload_length(install::Payload::ProgramArchive)));
}

void EnterDatabaseFolderPage() {
  fill_empty_database_box();
  ui::set_text(ids::kDatabaseRequiredSpaceLabel,
               RequiredSpaceText(install::payload_length(install::Payload::DatabaseArchive)));
}

void BrowseProgramFolder() {
  const std::string chosen = platform::browse_for_folder(kBrowseTitle, false);
  if (chosen.empty()) return;
  ui::set_text(ids::kProgramFolderEdit, chosen + kBrowsedProgramSuffix);
}

void BrowseDatabaseFolder() {
  const std::string chosen = platform::browse_for_folder(kBrowseTitle, false);
  if (!chosen.empty()) {
    ui::set_text(ids::kDatabaseFolderEdit, chosen + kBrowsedDatabaseSuffix);
    return;
  }
  fill_empty_database_box();
}

void ProgramFolderEdited() { update_free_space(ids::kProgramFolderEdit, ids::kProgramFreeSpaceLabel); }

void DatabaseFolderEdited() { update_free_space(ids::kDatabaseFolderEdit, ids::kDatabaseFreeSpaceLabel); }

}  // namespace wizard
