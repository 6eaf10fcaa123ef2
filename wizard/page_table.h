#pragma once
// The page table: what the wizard writes into its header and button row when
// a page is entered. Data only, plus the routine that writes one row.
#include <cstdint>

namespace wizard {

constexpr int kPageCount = 8;

// One page's row. A null exit_caption means the Exit caption is not written
// on that page (it keeps its earlier caption).
struct PageRow {
  const char* title;
  const char* subtitle;
  bool back_disabled;
  const char* next_caption;
  bool next_disabled;
  bool exit_disabled;
  const char* exit_caption;
};

// Back's caption, written on every page.
constexpr const char* kBackCaption = "上一步";

// The row of `page`, nullptr outside 0..7.
const PageRow* page_row(int32_t page);

// Writes the row of `page` in this order: title, subtitle, Back disabled,
// Next caption, Next disabled, Exit disabled, Exit caption (only where the
// row has one), Back caption. Does nothing outside 0..7.
void WritePageRow(int32_t page);

}  // namespace wizard
