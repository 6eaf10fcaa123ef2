#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

TEST(RemoveAllSpaces, DropsAsciiAndFullWidthBlanksOnly) {
  struct Case { std::string in, out; } cases[] = {
      {"", ""},
      {"   ", ""},
      {" C:\\Program Files\\ ", "C:\\ProgramFiles\\"},
      {"a\tb", "a\tb"},
      {"\xA1\xA1x\xA1\xA1", "x"},             // full-width blanks
      {"\xB0\xA1\xA1\xA1", "\xB0\xA1"},       // trail byte A1 then a real blank
      {"安 装", "安装"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::remove_all_spaces(c.in), c.out) << c.in;
}

}  // namespace
