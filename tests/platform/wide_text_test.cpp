// GBK at the edge of the wide calls: code page 936's conversion on every
// system, with the UTF-16 side written out here rather than converted. The
// CodePage* cases also run under an en_US locale (code page 1252) and a
// hi_IN one (65001); see CMakeLists.txt.
#include "platform/wide_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/file_entry.h"
#include "platform/files.h"
#include "tests/platform/scratch.h"

namespace {

TEST(CodePageWideText, GbkAndUtf16BothWays) {
  struct Case {
    std::string gbk;
    std::wstring wide;
  } cases[] = {
      {"", L""},
      {"Pelmora 1.0", L"Pelmora 1.0"},
      {"\xB0\xB2\xD7\xB0", L"\u5B89\u88C5"},                // 安装
      {"\x81\x5C", L"\u4E57"},                              // a 0x5C second byte
      {"\xA1\xA1\xA1\xB6" "x" "\xA1\xB7", L"\u3000\u300Ax\u300B"},  // full-width blank and title marks
      {"C:\\\xB3\xCC\xD0\xF2\\", L"C:\\\u7A0B\u5E8F\\"},
  };
  for (const Case& c : cases) {
    std::wstring wide;
    EXPECT_TRUE(platform::gbk_to_wide(c.gbk, &wide)) << c.gbk;
    EXPECT_EQ(wide, c.wide) << c.gbk;
    std::string gbk;
    EXPECT_TRUE(platform::wide_to_gbk(c.wide, &gbk)) << c.gbk;
    EXPECT_EQ(gbk, c.gbk);
    EXPECT_EQ(platform::wide_text(c.gbk), c.wide) << c.gbk;
    EXPECT_EQ(platform::gbk_text(c.wide), c.gbk);
  }
}

TEST(CodePageWideText, WhatTheOtherSideCannotHoldIsRefused) {
  for (const std::string& bad : {std::string("a\x81"), std::string("\x81\x20"), std::string("\xFF")}) {
    std::wstring wide = L"left over";
    SetLastError(0);
    EXPECT_FALSE(platform::gbk_to_wide(bad, &wide)) << bad;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(wide, L"");
    EXPECT_EQ(platform::wide_name(bad), std::wstring(1, L'\x1'));
  }
  // Thai, a character only GB 18030 has, a broken surrogate: no GBK form, and
  // no best-fit guess either ("\u00C5ngstr\u00F6m" sign to "A" and the like).
  for (const std::wstring& bad : {std::wstring(L"\u0E01"), std::wstring(L"\U0001F600"), std::wstring(1, L'\xD800'),
                                 std::wstring(L"\u212B")}) {
    std::string gbk = "left over";
    SetLastError(0);
    EXPECT_FALSE(platform::wide_to_gbk(bad, &gbk));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(gbk, "");
  }
  EXPECT_EQ(platform::gbk_text(L"a\u0E01b"), "a?b");
}

TEST(CodePageWideText, FilesAreNamedByTheirCharacters) {
  testing_support::ScratchFolder dir;
  const std::string folder = dir.path() + "\xB3\xCC\xD0\xF2\\";          // 程序
  const std::string file = folder + "\xCB\xB5\xC3\xF7\x81\x5C.txt";      // 说明乗.txt
  ASSERT_TRUE(platform::create_folder_path(folder));
  ASSERT_TRUE(platform::write_file(file, {"GBK"}));
  const std::wstring scratch(dir.path().begin(), dir.path().end());  // the scratch folder's path is ASCII
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((scratch + L"\u7A0B\u5E8F\\*.txt").c_str(), &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FindClose(h);
  EXPECT_EQ(std::wstring(data.cFileName), L"\u8BF4\u660E\u4E57.txt");
  EXPECT_TRUE(platform::file_exists(file));
  std::string bytes;
  EXPECT_TRUE(platform::read_whole_file(file, &bytes));
  EXPECT_EQ(bytes, "GBK");
  // Bytes that are not GBK name no file at all, rather than some other one.
  EXPECT_FALSE(platform::write_file(folder + "x\x81", {"no"}));
  EXPECT_FALSE(platform::file_exists(folder + "x\x81"));
  EXPECT_TRUE(platform::delete_directory(folder));
  EXPECT_EQ(GetFileAttributesW((scratch + L"\u7A0B\u5E8F").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
