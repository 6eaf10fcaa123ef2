#include "wizard/folder_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(FormatSizeNumber, DividesByOneMillionTwentyFourThousandWithTwoDecimals) {
  struct Case {
    int64_t count;
    const char* text;
  } cases[] = {
      {0, "0.00"},
      {1024000, "1.00"},          // 1,024,000 exactly, not 1,048,576
      {1048576, "1.02"},
      {9404172, "9.18"},
      {6586558, "6.43"},
      {5120, "0.01"},             // 0.005 rounds up (half away from zero)
      {5119, "0.00"},
      {-1, "0.00"},               // a failed free-space query rounds to zero, no "-0.00"
      {-10240, "-0.01"},
      {2147483647, "2097.15"},    // the largest 32-bit count
      {3000000000LL, "2929.69"},  // beyond 32 bits: shown as it is, not wrapped
  };
  for (const Case& c : cases) EXPECT_EQ(wizard::FormatSizeNumber(c.count), c.text) << c.count;
}

TEST(FormatSizeNumber, GigabytesAndRequiredSpaceAddTheirUnits) {
  EXPECT_EQ(wizard::FormatGigabytes(0), "0.00 GB");
  EXPECT_EQ(wizard::FormatGigabytes(1024000), "1.00 GB");
  EXPECT_EQ(wizard::RequiredSpaceText(6586558), "所需空间：6.43MB");
  EXPECT_EQ(wizard::RequiredSpaceText(1024000), "所需空间：1.00MB");
}

// A folder typed without its final backslash gets one; one that has it
// (also after blanks, or as "/") is left alone. "淺" ends in the byte 0x5C,
// which is its trail byte and no separator, so it still needs one.
TEST(WithFinalBackslash, AddsTheSeparatorATypedFolderLacks) {
  struct Case {
    const char* typed;
    const char* folder;
  } cases[] = {
      {"C:\\TypedShop", "C:\\TypedShop\\"},
      {"C:\\TypedShop\\", "C:\\TypedShop\\"},
      {"D:", "D:\\"},
      {"C:\\Program Files\\Pelmora 程序", "C:\\Program Files\\Pelmora 程序\\"},
      {"C:\\数据淺", "C:\\数据淺\\"},
      {"C:\\数据淺\\", "C:\\数据淺\\"},
      {"C:/shop/", "C:/shop/"},
      {" C:\\a\\ ", " C:\\a\\ "},
      {"C:\\a ", "C:\\a \\"},
      {"", ""},
      {"   ", "   "},
      {"　", "　"},
  };
  for (const Case& c : cases) EXPECT_EQ(wizard::WithFinalBackslash(c.typed), c.folder) << c.typed;
}

TEST(FreeSpaceText, BlankBoxIsUnknownElseFormatsTheCount) {
  struct Case {
    const char* box;
    int64_t kilobytes;
    const char* label;
  } cases[] = {
      {"", 1024000, "剩余空间：未知大小"},
      {"   ", 1024000, "剩余空间：未知大小"},
      {"　 　", 1024000, "剩余空间：未知大小"},  // full-width blanks count as blanks
      {"\t", 0, "剩余空间：0.00 GB"},              // a tab is not a blank
      {"C:\\", 0, "剩余空间：0.00 GB"},
      {"C:\\", 1024000, "剩余空间：1.00 GB"},
      {" C:\\", 1024000, "剩余空间：1.00 GB"},
      {"Q:\\x\\", -1, "剩余空间：0.00 GB"},
      {"D:\\", 4294967296LL, "剩余空间：4194.30 GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(wizard::FreeSpaceText(c.box, c.kilobytes), c.label) << c.box;
}

}  // namespace
