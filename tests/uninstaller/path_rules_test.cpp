// The text rules that decide which paths the uninstaller may touch.
#include <gtest/gtest.h>

#include <string>

#include "install/path_rules.h"

namespace {

using install::canonical_path;
using install::is_inside;

// "\x84\x5C" is one GBK character whose trail byte is a backslash.
const std::string kTrail5C = "\x84\x5C";

TEST(PathRules, CanonicalFormsAndRefusals) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"C:\\Program Files\\PelmoraSystem\\", "C:\\Program Files\\PelmoraSystem"},
      {"c:/a//b\\\\c", "C:\\a\\b\\c"},
      {"C:\\Users\\x\\Desktop\\\\Pelmora.lnk", "C:\\Users\\x\\Desktop\\Pelmora.lnk"},
      {"C:\\", "C:\\"},
      {"C:\\" + kTrail5C + "\\x", "C:\\" + kTrail5C + "\\x"},
      {"C:\\数据 库\\mysql\\", "C:\\数据 库\\mysql"},
      // Refused: relative, prefixes, dots, trimmed names, streams, devices.
      {"", ""},
      {"Pelmora\\x", ""},
      {"C:Pelmora", ""},
      {"\\\\server\\share\\x", ""},
      {"\\\\?\\C:\\Windows", ""},
      {"\\\\.\\C:\\Windows", ""},
      {"C:\\Pelmora\\..\\Windows\\win.ini", ""},
      {"C:\\Pelmora\\.\\x", ""},
      {"C:\\Pelmora\\x.", ""},
      {"C:\\Pelmora\\x ", ""},
      {"C:\\Pelmora\\... \\x", ""},
      {"C:\\Pelmora\\x:stream", ""},
      {"C:\\Pelmora\\NUL", ""},
      {"C:\\Pelmora\\com1.txt", ""},
      {"C:\\Pelmora\\a\tb", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(canonical_path(c.in), c.out) << c.in;
}

TEST(PathRules, InsideIsJudgedOnWholeComponentsIgnoringAsciiCase) {
  struct Case {
    const char* path;
    const char* folder;
    bool inside;
  } cases[] = {
      {"C:\\Pelmora\\a.txt", "C:\\Pelmora\\", true},
      {"c:\\PELMORA\\Help\\x.htm", "C:\\Pelmora", true},
      {"C:\\Pelmora", "C:\\Pelmora\\", false},          // the folder itself
      {"C:\\Pelmora\\", "C:\\Pelmora", false},
      {"C:\\Pelmora2\\a.txt", "C:\\Pelmora\\", false},   // a longer name, not a child
      {"C:\\Pelmora\\..\\Windows\\win.ini", "C:\\Pelmora\\", false},
      {"C:\\Windows\\system32\\kernel32.dll", "C:\\Pelmora\\", false},
      {"D:\\Pelmora\\a.txt", "C:\\Pelmora\\", false},
      {"C:\\anything", "C:\\", true},
      {"C:\\Pelmora\\x", "Pelmora", false},               // a relative folder is no folder
      {"C:\\Pelmora\\x", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_inside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

TEST(PathRules, DoubleByteCharactersAreNeverFolded) {
  // The trail byte of 0xC4 0x61 is 'a'; folding it would make two different
  // characters one.
  const std::string a = "C:\\P\\\xC4\x61", b = "C:\\P\\\xC4\x41";
  EXPECT_FALSE(install::same_path(a, b));
  EXPECT_TRUE(install::same_path("C:\\p\\ab", "c:\\P\\AB\\"));
  // A trail byte 0x5C is no separator: "刓" + "x" is one component.
  EXPECT_FALSE(is_inside("C:\\\x84\x5Cx", "C:\\\x84"));
  EXPECT_EQ(install::parent_path("C:\\a\\" + kTrail5C), "C:\\a");
  EXPECT_EQ(install::parent_path("C:\\a"), "C:\\");
  EXPECT_EQ(install::parent_path("C:\\"), "");
}

}  // namespace
