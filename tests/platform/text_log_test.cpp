// The text log: UTF-8 with a byte-order mark, one timed line per event, GBK
// converted, and OS errors worded by the system.
#include "platform/text_log.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/log_path.h"
#include "platform/os_error.h"
#include "tests/platform/scratch.h"

namespace {

using testing_support::read_file;
using testing_support::ScratchFolder;

std::vector<std::string> lines_after_bom(const std::string& bytes) {
  std::vector<std::string> lines;
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  size_t start = 3;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  EXPECT_EQ(start, bytes.size()) << "the file ends with a complete line";
  return lines;
}

TEST(TextLog, WritesTimedUtf8LinesAfterABom) {
  ScratchFolder dir;
  const std::string path = dir.path() + "安装 日志.txt";
  {
    platform::TextLog log;
    ASSERT_TRUE(log.open(path));
    log.line("正在复制C:\\店\\a.txt");
    log.line("two\r\nlines");
    // Readable while still open, every line already on disk.
    EXPECT_EQ(lines_after_bom(read_file(path)).size(), 2u);
  }
  const std::vector<std::string> lines = lines_after_bom(read_file(path));
  ASSERT_EQ(lines.size(), 2u);
  const std::regex stamp("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}  ");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_search(line, stamp)) << line;
  // UTF-8 of 正在复制 (U+6B63 U+5728 U+590D U+5236) and 店 (U+5E97).
  EXPECT_EQ(lines[0].substr(25), "\xE6\xAD\xA3\xE5\x9C\xA8\xE5\xA4\x8D\xE5\x88\xB6" "C:\\\xE5\xBA\x97\\a.txt");
  EXPECT_EQ(lines[1].substr(25), "two  lines");
}

TEST(TextLog, LinesOfManyThreadsStayWhole) {
  ScratchFolder dir;
  const std::string path = dir.path() + "threads.log";
  platform::TextLog log;
  ASSERT_TRUE(log.open(path));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 50; ++i) log.line("thread " + std::to_string(t) + " line " + std::string(200, 'x'));
    });
  for (std::thread& t : threads) t.join();
  log.close();
  const std::vector<std::string> lines = lines_after_bom(read_file(path));
  ASSERT_EQ(lines.size(), 200u);
  for (const std::string& line : lines)
    EXPECT_EQ(line.substr(25, 7) + line.substr(26 + 7), "thread  line " + std::string(200, 'x')) << line;
}

// An earlier log of the same name is emptied and written again; a file with
// a second name (a hard link a user made to a file of theirs, or to one only
// administrators may change) is refused and left as it was.
TEST(TextLog, ReplacesAnEarlierLogAndRefusesAHardLink) {
  ScratchFolder dir;
  const std::string path = dir.path() + "setup.log";
  ASSERT_TRUE(platform::write_file(path, std::vector<std::string>{"an earlier run's log, longer than the new one"}));
  {
    platform::TextLog log;
    ASSERT_TRUE(log.open(path));
    log.line("new");
  }
  std::vector<std::string> lines = lines_after_bom(read_file(path));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(25), "new");

  const std::string linked = dir.path() + "linked.log";
  const std::string other = dir.path() + "someone else's file.txt";
  ASSERT_TRUE(platform::write_file(other, std::vector<std::string>{"keep me"}));
  ASSERT_TRUE(CreateHardLinkA(linked.c_str(), other.c_str(), nullptr));
  platform::TextLog log;
  uint32_t error = 0;
  std::string refusal;
  EXPECT_FALSE(log.open(linked, &error, &refusal));
  EXPECT_FALSE(log.is_open());
  EXPECT_NE(refusal.find("硬链接"), std::string::npos) << refusal;
  EXPECT_EQ(read_file(other), "keep me");
  EXPECT_EQ(read_file(linked), "keep me");
}

// Paths refused on their text alone, before the file system is asked.
TEST(LogPath, RelativeDeviceAndDottedPathsAreRefused) {
  const struct {
    const char* path;
    bool refused;
  } cases[] = {
      {"setup.log", true},
      {"logs\\setup.log", true},
      {"C:setup.log", true},       // relative to drive C's current folder
      {"\\setup.log", true},       // relative to the current drive
      {"\\\\.\\pipe\\x", true},   // a device
      {"\\\\.\\C:\\setup.log", true},
      {"\\\\?\\C:\\setup.log", true}, // verbatim: skips the normalisation the checks assume
      {"\\??\\C:\\setup.log", true},
      {"//./pipe/x", true},
      {"C:\\Windows\\Logs\\..\\..\\Users\\Public\\setup.log", true},
      {"C:\\Windows\\.\\setup.log", true},
      {"C:\\Windows\\\\setup.log", true},
      {"C:\\", true},
      {"\\\\server", true},
      {"C:\\Windows\\Logs\\setup.log", false},
      {"c:/ProgramData/OrvanePelmora/安装.log", false},
      {"\\\\server\\share\\logs\\setup.log", true},  // the server follows links there
      {"//server/share/setup.log", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(!platform::log_path_text_problem(c.path).empty(), c.refused) << c.path;
}

// A link or junction at any level of the path, the file itself included, is
// refused before anything is opened; nothing where it points is deleted or
// written (a log path through a folder a user replaced with a link once
// deleted the file there and wrote the log in its place).
TEST(LogPath, ALinkAtAnyLevelIsRefusedAndWhatItPointsToIsKept) {
  ScratchFolder dir, elsewhere;
  ASSERT_TRUE(platform::write_file(elsewhere.path() + "setup.log", std::vector<std::string>{"not a log"}));
  ASSERT_TRUE(CreateDirectoryA((elsewhere.path() + "sub").c_str(), nullptr));
  ASSERT_TRUE(platform::write_file(elsewhere.path() + "sub\\setup.log", std::vector<std::string>{"not a log either"}));
  ASSERT_TRUE(testing_support::make_folder_link(dir.path() + "logs", elsewhere.path()));
  ASSERT_TRUE(CreateDirectoryA((dir.path() + "real").c_str(), nullptr));
  ASSERT_TRUE(testing_support::make_file_link(dir.path() + "real\\setup.log", elsewhere.path() + "setup.log"));

  for (const std::string& path : {dir.path() + "logs\\setup.log",      // the log's folder is a link
                                  dir.path() + "logs\\sub\\setup.log",  // a folder further up is
                                  dir.path() + "real\\setup.log"}) {    // the file itself is
    // Wine shows a Unix link to a file as that file: there the open's check
    // of where the file really lies refuses it.
    if (path.find("real") == std::string::npos) {
      EXPECT_NE(platform::log_path_problem(path), "") << path;
    }
    platform::TextLog log;
    std::string refusal;
    uint32_t error = 0;
    EXPECT_FALSE(log.open(path, &error, &refusal)) << path;
    EXPECT_EQ(error, static_cast<uint32_t>(ERROR_ACCESS_DENIED)) << path;
    EXPECT_NE(refusal, "") << path;
    log.line("must go nowhere");
  }
  EXPECT_EQ(read_file(elsewhere.path() + "setup.log"), "not a log");
  EXPECT_EQ(read_file(elsewhere.path() + "sub\\setup.log"), "not a log either");
  // The same folders without a link on the way are fine.
  EXPECT_EQ(platform::log_path_problem(dir.path() + "real\\other.log"), "");
}

// A second process of the same run adds its lines after the first one's,
// never making the file anew; with no file there it makes one. A file with a
// second name (a hard link planted there) is never written through.
TEST(TextLog, AppendingKeepsTheLinesThereAndNeverWritesThroughAHardLink) {
  ScratchFolder dir;
  const std::string path = dir.path() + "uninstall log.txt";
  {
    platform::TextLog log;
    ASSERT_TRUE(log.open(path));
    log.line("first process");
  }
  {
    platform::TextLog log;
    ASSERT_TRUE(log.open_to_append(path));
    log.line("second process");
  }
  std::vector<std::string> lines = lines_after_bom(read_file(path));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(25), "first process");
  EXPECT_EQ(lines[1].substr(25), "second process");

  const std::string fresh = dir.path() + "fresh.log";
  {
    platform::TextLog log;
    ASSERT_TRUE(log.open_to_append(fresh));
    log.line("only");
  }
  lines = lines_after_bom(read_file(fresh));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(25), "only");

  const std::string other = dir.path() + "someone else's file.txt";
  const std::string linked = dir.path() + "linked.log";
  ASSERT_TRUE(platform::write_file(other, std::vector<std::string>{"keep me"}));
  ASSERT_TRUE(CreateHardLinkA(linked.c_str(), other.c_str(), nullptr));
  platform::TextLog log;
  EXPECT_FALSE(log.open_to_append(linked));
  EXPECT_FALSE(log.is_open());
  log.line("nothing happens");
  EXPECT_EQ(read_file(other), "keep me");
}

TEST(TextLog, ALogThatCannotBeCreatedSaysWhyAndStaysClosed) {
  ScratchFolder dir;
  platform::TextLog log;
  uint32_t error = 0;
  EXPECT_FALSE(log.open(dir.path() + "missing\\setup.log", &error));
  EXPECT_EQ(error, static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(log.is_open());
  log.line("nothing happens");
  // A folder standing where the log would go.
  EXPECT_FALSE(log.open(dir.path(), &error));
  EXPECT_NE(error, 0u);
}

TEST(OsErrorText, NamesTheCodeAndTheSystemsWords) {
  const std::string text = platform::os_error_text(ERROR_ACCESS_DENIED);
  EXPECT_EQ(text.rfind("系统错误 5", 0), 0u) << text;
  EXPECT_GT(text.size(), std::string("系统错误 5").size()) << "the system's message follows";
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(platform::os_error_text(0xDEAD0001u), "系统错误 3735879681");
}

}  // namespace
