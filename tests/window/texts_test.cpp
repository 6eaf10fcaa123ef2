// The wizard's page texts: their shape as the layout needs it (GBK, CR LF,
// paragraphs, line counts), with the lines the design fixes word for word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wizard/texts.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

// Every line break is CR LF: no lone CR or LF.
bool only_crlf(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

TEST(WizardTexts, LicenceIs5880BytesOfGbkWithCrLf) {
  std::string licence = wizard::kLicenceText;
  EXPECT_EQ(licence.size(), 5880u);
  EXPECT_TRUE(only_crlf(licence));
  EXPECT_GT(lines_of(licence).size(), 10u);  // a title line and clauses
  // GBK: every byte >= 0x80 starts or ends a double-byte character.
  for (size_t i = 0; i < licence.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(licence[i]);
    if (c < 0x80) continue;
    ASSERT_TRUE(c >= 0x81 && c <= 0xFE) << i;
    ASSERT_LT(i + 1, licence.size());
    unsigned char t = static_cast<unsigned char>(licence[++i]);
    ASSERT_TRUE(t >= 0x40 && t <= 0xFE && t != 0x7F) << i;
  }
}

TEST(WizardTexts, WelcomeHasThirteenLinesWithTheClosingLineLast) {
  std::vector<std::string> lines = lines_of(wizard::kWelcomeText);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "- 在安装开始之前，建议关闭先关闭其它所有与应用程序，");
  EXPECT_EQ(lines[2], "- 这将允许“安装程序”更新指定的系统文件，");
  EXPECT_EQ(lines[4], "- 而不重新启动您的计算机。");
  EXPECT_EQ(lines[12], "单击[下一步]继续，单击[退 出]退出安装向导。");
  for (int i : {1, 3, 5, 6, 7, 8, 9, 10, 11}) EXPECT_EQ(lines[i], "") << i;
}

TEST(WizardTexts, PageTextsAreTheirParagraphsSeparatedByEmptyLines) {
  const std::string again = "要安装到不同的文件夹，请单击[浏 览]并选择其它的文件夹。\r\n\r\n"
                            "单击[下一步]继续，单击[上一步]返回上一操作。";
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {wizard::kProgramFolderText, "安装向导将安装《OrvanePelmora》在下面的文件夹中。\r\n\r\n" + again},
      {wizard::kDatabaseFolderText, "安装向导将安装《OrvanePelmora》的数据库在下面的文件夹中。\r\n\r\n" + again},
      {wizard::kShortcutText,
       "安装向导将创建指定的《OrvanePelmora》的系统菜单及快捷方式。\r\n\r\n"
       "要创建不同的程序菜单及快捷方式，请根据自己需要进行选择。\r\n\r\n"
       "单击[下一步]继续，单击[上一步]返回上一操作。"},
      {wizard::kComponentsText,
       "安装向导将创建选中的各种快捷方式到指定的位置。\r\n\r\n"
       "安装向导将注册系统所必须的相应组件控件。\r\n\r\n单击[下一步]继续。"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(WizardTexts, FinishTextEndsWithSixContactLinesAfterTwoEmptyLines) {
  std::vector<std::string> lines = lines_of(wizard::kFinishText);
  ASSERT_EQ(lines.size(), 13u);  // three paragraphs, two empty lines, six contact lines
  EXPECT_EQ(lines[0], "安装向导已将《OrvanePelmora》的所需文件复制并安装到下面的文件夹中。");
  EXPECT_EQ(lines[1], "");
  EXPECT_NE(lines[2].find("Orvane"), std::string::npos);  // the maker's thank-you
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "有任何建议和问题，欢迎您及时与我们联系。");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "");
  for (int i = 7; i < 13; ++i) EXPECT_FALSE(lines[i].empty()) << i;
  EXPECT_TRUE(only_crlf(wizard::kFinishText));
}

}  // namespace
