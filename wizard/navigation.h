#pragma once
// Page navigation: GoToPage moves CurrentPage one step, shows that page, writes
// its row of the page table and runs its entry actions.
#include <cstdint>

namespace wizard {

// GoToPage's flags as its callers pass them. flag1 chooses the direction;
// flag2 == 0 overrides it with a step back.
constexpr int32_t kStepBack = 0;         // flag1
constexpr int32_t kStepForward = 1;      // flag1
constexpr int32_t kForceStepBack = 0;    // flag2: back, whatever flag1 says
constexpr int32_t kFollowDirection = 1;  // flag2: flag1 decides

// flag2 == 0 forces flag1 to 0; flag1 != 0 steps forward, else back; the page
// is floored at 0 (there is no upper bound: Next is disabled on page 7). Then
// the page is entered as ShowCurrentPage does.
void GoToPage(int32_t flag1, int32_t flag2);

// Shows page CurrentPage of the page container, writes its row of the page
// table and runs its entry actions in their order: page 4 captures AppFolder
// and DataFolder before the row; page 5 checks both folders and creates the
// uninstall log before the row (a rejected folder puts the wizard back on
// page 2 or 3, entered afresh, and nothing else of page 5 happens), then
// starts the install worker; pages 2, 3 and 6 act after the row.
void ShowCurrentPage();

// Click of the Next button: one page forward.
void NextPressed();
// Click of the Back button: one page back.
void BackPressed();

}  // namespace wizard
