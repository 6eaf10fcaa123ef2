#pragma once
// Page navigation: GoToPage moves CurrentPage one step and shows that page.
#include <cstdint>

namespace wizard {

// flag2 == 0 forces flag1 to 0; flag1 != 0 steps forward, else back; the page
// is floored at 0; the page container then shows CurrentPage.
void GoToPage(int32_t flag1, int32_t flag2);

// Click of the Next button: one page forward.
void NextPressed();
// Click of the Back button: one page back.
void BackPressed();

}  // namespace wizard
