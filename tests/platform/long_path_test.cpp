#include "platform/long_path.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/wide_text.h"
#include "tests/platform/scratch.h"

namespace {

using testing_support::ScratchFolder;

// The 8.3 spelling of an existing path (GBK), as Windows hands it out.
std::string short_form(const std::string& path) {
  std::wstring wide_path;
  EXPECT_TRUE(platform::gbk_to_wide(path, &wide_path));
  wchar_t buffer[MAX_PATH * 2];
  const DWORD n = GetShortPathNameW(wide_path.c_str(), buffer, MAX_PATH * 2);
  std::string out;
  if (n == 0 || n >= MAX_PATH * 2 || !platform::wide_to_gbk(buffer, n, &out)) return std::string();
  return out;
}

bool same_text_but_case(const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) == 0; }

// A folder and a file with long names (one of them Chinese) reached by their
// 8.3 aliases: both functions give the long names back, for the existing
// part of a longer path too, and leave what is already long, what does not
// exist below the drive and what is no drive path as it is.
TEST(LongPath, AliasesBecomeLongNamesAndTheMissingRestStaysAsGiven) {
  ScratchFolder dir;
  const std::string folder = platform::long_name_path(dir.path()) + "PelmoraShopLongName";
  const std::string chinese = folder + "\\店铺数据文件夹 Long";
  ASSERT_TRUE(platform::create_directory(folder));
  ASSERT_TRUE(platform::create_directory(chinese));
  const std::string file = chinese + "\\SettingsOfTheShop.ini";
  ASSERT_TRUE(platform::write_file(file, {"x"}));
  const std::string short_folder = short_form(folder);
  const std::string short_file = short_form(file);
  ASSERT_FALSE(short_folder.empty());
  ASSERT_NE(short_folder.find('~'), std::string::npos) << short_folder << ": no 8.3 alias to test with";
  ASSERT_NE(short_file.find('~'), std::string::npos) << short_file;

  struct Case {
    std::string given, expected;
  };
  std::string slashed = short_folder + "/";
  const Case cases[] = {
      {short_folder, folder},
      {short_folder + "\\", folder + "\\"},
      {short_file, file},
      {short_folder + "\\not yet\\deeper\\", folder + "\\not yet\\deeper\\"},
      {short_folder + "\\not yet", folder + "\\not yet"},
      {slashed, folder + "\\"},
      {folder + "\\", folder + "\\"},
      {file, file},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(same_text_but_case(platform::long_name_path(c.given), c.expected))
        << c.given << " gave " << platform::long_name_path(c.given);
    EXPECT_TRUE(same_text_but_case(platform::real_long_path(c.given), c.expected))
        << c.given << " gave " << platform::real_long_path(c.given);
  }
  for (const std::string& unchanged : {std::string("relative\\PELMOR~1"), std::string(""), std::string("C:"),
                                       std::string("\\\\server\\share\\PELMOR~1\\")}) {
    EXPECT_EQ(platform::long_name_path(unchanged), unchanged);
    EXPECT_EQ(platform::real_long_path(unchanged), unchanged);
  }
  DeleteFileW(std::wstring(platform::wide_name(file)).c_str());
  RemoveDirectoryW(platform::wide_name(chinese).c_str());
  RemoveDirectoryW(platform::wide_name(folder).c_str());
}

}  // namespace
