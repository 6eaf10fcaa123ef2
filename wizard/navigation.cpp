#include "wizard/navigation.h"

#include "platform/ui/toolkit.h"
#include "wizard/control_ids.h"
#include "wizard/globals.h"

namespace wizard {

void GoToPage(int32_t flag1, int32_t flag2) {
  if (flag2 == 0) flag1 = 0;
  CurrentPage += flag1 != 0 ? 1 : -1;
  if (CurrentPage < 0) CurrentPage = 0;
  ui::set_current_page(ids::kPageContainer, CurrentPage);
  // The page table (titles, subtitles, button states) and the entry actions
  // of pages 2 to 6 follow here.
}

void NextPressed() { GoToPage(1, 1); }

void BackPressed() { GoToPage(0, 0); }

}  // namespace wizard
