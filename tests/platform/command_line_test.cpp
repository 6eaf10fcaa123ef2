// The command-line splitter against a table of lines, and against Windows's
// own CommandLineToArgvW; the option reader over the setup-style forms.
#include "platform/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/process.h"

namespace {

using platform::QuoteRule;
using Args = std::vector<std::string>;

// "淺" is C5 5C in GBK: its trail byte is a backslash.
const std::string kTrail5C = "淺";

// One line of the table with what each quote rule should split it into; the two rules part only
// where backslashes meet a quote or quotes are doubled. In "backslash before the closing quote",
// kWindows reads \" as a literal quote, so the argument runs on through " /S", while kPaths keeps
// the backslash and lets the quote close.
struct SplitCase {
  const char* name;
  std::string line;
  Args windows;  // QuoteRule::kWindows
  Args paths;    // QuoteRule::kPaths
};

// Built once as a function-local static and shared by both split tests, so the own-table check and
// the CommandLineToArgvW check always run over the same lines.
const std::vector<SplitCase>& split_cases() {
  static const std::vector<SplitCase> cases = {
      {"empty", "", {}, {}},
      {"program only", "setup.exe", {"setup.exe"}, {"setup.exe"}},
      {"quoted program with blank and backslash-quote",
       "\"C:\\My Shop\\setup.exe\" /S",
       {"C:\\My Shop\\setup.exe", "/S"},
       {"C:\\My Shop\\setup.exe", "/S"}},
      {"program name keeps its backslashes", "C:\\a\\\"b /S", {"C:\\a\\\"b", "/S"}, {"C:\\a\\\"b", "/S"}},
      {"blanks and tabs separate; trailing blanks add nothing",
       "s  /S\t/D=x   ",
       {"s", "/S", "/D=x"},
       {"s", "/S", "/D=x"}},
      {"quoted part inside an argument", "s /D=\"C:\\My Shop\" /S", {"s", "/D=C:\\My Shop", "/S"},
       {"s", "/D=C:\\My Shop", "/S"}},
      // The case that matters: a quoted folder that ends with a backslash.
      {"backslash before the closing quote",
       "s /D=\"C:\\My Shop\\\" /S",
       {"s", "/D=C:\\My Shop\" /S"},
       {"s", "/D=C:\\My Shop\\", "/S"}},
      {"doubled backslash before the closing quote",
       "s /D=\"C:\\My Shop\\\\\" /S",
       {"s", "/D=C:\\My Shop\\", "/S"},
       {"s", "/D=C:\\My Shop\\\\", "/S"}},
      {"three backslashes and a quote", "s a\\\\\\\"b", {"s", "a\\\"b"}, {"s", "a\\\\\\b"}},
      {"backslashes not before a quote stay", "s \\\\server\\share\\ x", {"s", "\\\\server\\share\\", "x"},
       {"s", "\\\\server\\share\\", "x"}},
      {"empty quoted argument", "s \"\" x", {"s", "", "x"}, {"s", "", "x"}},
      {"doubled quote inside quotes", "s \"a\"\"b\" c", {"s", "a\"b c"}, {"s", "ab", "c"}},
      {"tripled quote inside quotes", "s \"a\"\"\"b\" c", {"s", "a\"b", "c"}, {"s", "ab c"}},
      {"unclosed quote runs to the end", "s \"a b", {"s", "a b"}, {"s", "a b"}},
      {"GBK folder with blank", "s /D=\"C:\\店 数据\\\"", {"s", "/D=C:\\店 数据\""}, {"s", "/D=C:\\店 数据\\"}},
      {"GBK trail byte 5C before a quote is no backslash",
       "s \"/D=C:\\" + kTrail5C + "\" /S",
       {"s", "/D=C:\\" + kTrail5C, "/S"},
       {"s", "/D=C:\\" + kTrail5C, "/S"}},
  };
  return cases;
}

// GBK lead bytes are passed under both rules, so a C5 5C pair is read as one character and its 5C
// is never taken for a backslash; the case name labels any failure.
TEST(SplitCommandLine, TableOfLinesUnderBothRules) {
  for (const SplitCase& c : split_cases()) {
    EXPECT_EQ(platform::split_command_line(c.line, QuoteRule::kWindows, platform::LeadBytes::gbk()), c.windows) << c.name;
    EXPECT_EQ(platform::split_command_line(c.line, QuoteRule::kPaths, platform::LeadBytes::gbk()), c.paths) << c.name;
  }
}

// Converts through code page 936 with length -1, so the count n includes the terminator and n - 1
// is the text length; a failed conversion (n of 0) gives an empty string. The buffer holds one
// wide character per input byte plus the terminator.
std::wstring to_wide(const std::string& gbk) {
  std::wstring out(gbk.size() + 1, L'\0');
  int n = MultiByteToWideChar(936, 0, gbk.c_str(), -1, &out[0], static_cast<int>(out.size()));
  out.resize(n > 0 ? n - 1 : 0);
  return out;
}

// Back to GBK so the system's arguments compare byte for byte with the splitter's; two bytes per
// wide character plus the terminator is the room given.
std::string to_gbk(const std::wstring& wide) {
  std::string out(wide.size() * 2 + 1, '\0');
  int n = WideCharToMultiByte(936, 0, wide.c_str(), -1, &out[0], static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? n - 1 : 0);
  return out;
}

// The Windows rule is the system's own: every non-empty line of the table
// splits as CommandLineToArgvW splits it (the wide call sees characters, so
// it never mistakes a trail byte for a backslash).
TEST(SplitCommandLine, WindowsRuleAgreesWithCommandLineToArgvW) {
  for (const SplitCase& c : split_cases()) {
    if (c.line.empty()) continue;  // the system answers with the running program's path
    int count = 0;
    // The wide form goes to the system; the array it returns is freed with LocalFree only after
    // every argument has been copied out.
    LPWSTR* argv = CommandLineToArgvW(to_wide(c.line).c_str(), &count);
    ASSERT_NE(argv, nullptr) << c.name;
    Args system;
    for (int i = 0; i < count; ++i) system.push_back(to_gbk(argv[i]));
    LocalFree(argv);
    EXPECT_EQ(platform::split_command_line(c.line, QuoteRule::kWindows, platform::LeadBytes::gbk()), system) << c.name;
  }
}

// option_arguments drops the program name (so "setup.exe" gives nothing) and keeps the Windows
// split unless it leaves a quote in an argument. In the third case the Windows rule would give
// "/D=C:\My Shop\" /DATA=..." as one argument, so the path split is taken; in the fourth it gives
// "/D=C:\My Shop\" with no quote, so it is kept.
TEST(OptionArguments, WindowsRuleUnlessItLeavesAQuoteInAPath) {
  struct Case {
    std::string line;
    Args args;
  };
  const Case cases[] = {
      {"", {}},
      {"setup.exe", {}},
      {"\"C:\\dl\\setup.exe\" /S /D=\"C:\\My Shop\\\" /DATA=\"D:\\db\\\"",
       {"/S", "/D=C:\\My Shop\\", "/DATA=D:\\db\\"}},
      // Escaped as the Windows rule wants: read by it.
      {"s /D=\"C:\\My Shop\\\\\" /S", {"/D=C:\\My Shop\\", "/S"}},
      {"s /D=C:\\a\\ \"/LOG=C:\\log s\\x.log\"", {"/D=C:\\a\\", "/LOG=C:\\log s\\x.log"}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::option_arguments(c.line, platform::LeadBytes::gbk()), c.args) << c.line;
}

// The running test binary's own command line, so its first argument must name the platform_tests
// executable.
TEST(SplitCommandLine, ProgramCommandLineStartsWithTheProgram) {
  const Args args = platform::split_command_line(platform::program_command_line(), QuoteRule::kWindows, platform::LeadBytes::gbk());
  ASSERT_FALSE(args.empty());
  EXPECT_NE(args[0].find("platform_tests"), std::string::npos) << args[0];
}

// Each spec is a name and whether it needs a value: D and DATA must have one, S and ? must not, as
// the missing-value and unexpected-value cases below rely on.
const std::vector<platform::OptionSpec> kSpecs = {{"S", false}, {"D", true}, {"DATA", true}, {"?", false}};

// Either prefix and any case are accepted, and each option is reported with its spec's spelling
// ("-s" gives "S", "/Data" gives "DATA"); find_option also ignores case and returns null for an
// option not given.
TEST(ReadOptions, AcceptsBothPrefixesAnyCaseAndValuesAsGiven) {
  const platform::OptionsResult r = platform::read_options({"-s", "/d=C:\\a=b\\", "/Data=x", "/?"}, kSpecs);
  ASSERT_EQ(r.fault, platform::OptionFault::kNone) << r.faulty_argument;
  ASSERT_EQ(r.options.size(), 4u);
  EXPECT_EQ(r.options[0].name, "S");
  EXPECT_EQ(r.options[1].name, "D");
  EXPECT_EQ(r.options[1].value, "C:\\a=b\\");  // only the first "=" separates
  EXPECT_EQ(r.options[2].name, "DATA");
  EXPECT_EQ(r.options[2].value, "x");
  ASSERT_NE(platform::find_option(r, "data"), nullptr);
  EXPECT_EQ(platform::find_option(r, "data")->value, "x");
  EXPECT_EQ(platform::find_option(platform::read_options({"/S"}, kSpecs), "D"), nullptr);
}

// Each list must report its fault and the argument that caused it. "/SILENT" and "/DIR=..." are
// unknown because the whole name before "=" must match a spec; an empty value after "=" counts as
// missing; a repeat is caught across prefix and case ("/S" then "-s").
TEST(ReadOptions, RefusesEachMalformedForm) {
  struct Case {
    Args args;
    platform::OptionFault fault;
    const char* faulty;
  };
  using F = platform::OptionFault;
  const Case cases[] = {
      {{"S"}, F::kNotAnOption, "S"},
      {{"/"}, F::kNotAnOption, "/"},
      {{"/=x"}, F::kNotAnOption, "/=x"},
      {{""}, F::kNotAnOption, ""},
      {{"/S", "/SILENT"}, F::kUnknown, "/SILENT"},
      {{"/DIR=C:\\x"}, F::kUnknown, "/DIR=C:\\x"},
      {{"/D"}, F::kMissingValue, "/D"},
      {{"/D="}, F::kMissingValue, "/D="},
      {{"/S=1"}, F::kUnexpectedValue, "/S=1"},
      {{"/S", "-s"}, F::kRepeated, "-s"},
      {{"/D=a", "/d=b"}, F::kRepeated, "/d=b"},
  };
  for (const Case& c : cases) {
    const platform::OptionsResult r = platform::read_options(c.args, kSpecs);
    EXPECT_EQ(r.fault, c.fault) << c.faulty;
    EXPECT_EQ(r.faulty_argument, c.faulty);
  }
}

}  // namespace
