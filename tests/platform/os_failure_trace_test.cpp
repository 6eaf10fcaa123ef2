// A failed OS call keeps its cause: the call, what it was about and the OS
// error reach the sink (the /LOG= file in the setup), the thread's last error
// is left as it was, and calls that succeed say nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/file_entry.h"
#include "platform/files.h"
#include "platform/os_error.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/program_file.h"
#include "platform/shell.h"
#include "platform/zip_extract.h"
#include "tests/platform/scratch.h"
#include "tests/platform/zip_builder.h"

namespace {

using namespace testing_support;

// Every line the sink receives, in order. It is global because collect, the sink, keeps no state
// of its own; tests clear it before each check so they see only their own traces.
std::vector<std::string> g_lines;

void collect(const std::string& line) { g_lines.push_back(line); }

// Installs collect for each test and takes it off again, so traces land in g_lines only while a
// test of this fixture runs.
class OsFailureTrace : public ::testing::Test {
 protected:
  OsFailureTrace() {
    // Cleared before the sink goes in, so lines left by an earlier test never count here.
    g_lines.clear();
    platform::set_os_failure_sink(collect);
  }
  // Setting the sink back to nullptr keeps later tests outside this fixture from writing into
  // g_lines.
  ~OsFailureTrace() override { platform::set_os_failure_sink(nullptr); }
  static bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }
  // The lines that hold part.
  static std::vector<std::string> lines_with(const std::string& part) {
    // Lines come back in trace order; callers usually expect exactly one, which also catches a
    // failure traced twice.
    std::vector<std::string> found;
    for (const std::string& line : g_lines)
      if (has(line, part)) found.push_back(line);
    return found;
  }
  // How os_error_text writes a code (an HRESULT too).
  static std::string code_text(uint32_t code) { return "系统错误 " + std::to_string(code); }
};

TEST_F(OsFailureTrace, NamesTheCallTheSubjectAndTheErrorAndKeepsTheLastError) {
  // 1234 is an arbitrary marker: if tracing touched the thread's last error, it would no longer
  // read 1234 afterwards.
  SetLastError(1234);
  platform::trace_os_failure("CreateFileA", "C:\\x\\程序.exe", ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetLastError(), 1234u);
  ASSERT_EQ(g_lines.size(), 1u);
  // rfind with position 0 tests that the line starts with this prefix; 5 is ERROR_ACCESS_DENIED,
  // and nothing after the code is checked.
  EXPECT_EQ(g_lines[0].rfind("CreateFileA 失败：C:\\x\\程序.exe（系统错误 5", 0), 0u) << g_lines[0];
}

TEST_F(OsFailureTrace, AProgramThatCannotStartIsTracedWithItsCommandLine) {
  ScratchFolder dir;
  // A quoted program that does not exist, plus an argument: the trace must carry the whole command
  // line, quotes and /s included.
  const std::string line = "\"" + dir.path() + "没有.exe\" /s";
  uint32_t error = 0;
  EXPECT_FALSE(platform::run_program(line, true, platform::kShowHidden, nullptr, &error));
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_TRUE(has(g_lines[0], "CreateProcessW 失败：" + line)) << g_lines[0];
  // The code in the trace must be the one handed back through the error out parameter.
  EXPECT_TRUE(has(g_lines[0], "系统错误 " + std::to_string(error))) << g_lines[0];
}

TEST_F(OsFailureTrace, AnExtractionThatCannotWriteNamesTheFileAndSuccessSaysNothing) {
  ScratchFolder dir;
  const std::string archive = dir.path() + "a.tzp";
  ASSERT_TRUE(platform::write_file(archive, {build_zip({folder("子/"), stored("子/文件.txt", "data")})}));
  platform::ZipComponent zip;
  // extract gives 1 on success; a clean run must leave g_lines empty.
  ASSERT_EQ(zip.extract(archive, dir.path() + "ok\\"), 1);
  EXPECT_TRUE(g_lines.empty()) << g_lines[0];

  // A folder where the archive's file should go: its creation fails.
  ASSERT_TRUE(CreateDirectoryA((dir.path() + "bad\\").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((dir.path() + "bad\\子\\").c_str(), nullptr));
  // A folder named like the archive's file blocks creating that file, so the second extraction
  // fails on the OS call.
  ASSERT_TRUE(CreateDirectoryA((dir.path() + "bad\\子\\文件.txt").c_str(), nullptr));
  EXPECT_EQ(zip.extract(archive, dir.path() + "bad\\"), 0);
  ASSERT_FALSE(g_lines.empty());
  EXPECT_NE(zip.failure_os_error(), 0u);
  // Only the folder part of the path is checked, so the line may name the file below it or not.
  EXPECT_TRUE(has(g_lines.back(), dir.path() + "bad\\子\\")) << g_lines.back();
  // The OS error the component keeps is the same code the trace shows.
  EXPECT_TRUE(has(g_lines.back(), "系统错误 " + std::to_string(zip.failure_os_error()))) << g_lines.back();
}

// One failing call per wrapper: the wrapper gives false, the trace names the
// call and what it was about with the error, and the thread's last error
// afterwards is that same error (callers read it with last_os_error()).
TEST_F(OsFailureTrace, WrappersTraceTheFailedCallWithItsSubjectAndKeepItsError) {
  ScratchFolder dir;
  // A plain file, so any folder path through it fails at the blocker itself, and copying onto it
  // hits an existing file.
  const std::string blocker = dir.path() + "挡路";
  ASSERT_TRUE(platform::write_file(blocker, {"x"}));
  const std::string copy_from = dir.path() + "源.txt";
  ASSERT_TRUE(platform::write_file(copy_from, {"x"}));
  // A volatile key cannot have a stable subkey: the registry refuses it.
  const std::string volatile_key = "Software\\OrvaneTraceTest" + std::to_string(GetCurrentProcessId());
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, volatile_key.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &created, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(created);
  // COM must be ready before the create_shortcut case runs.
  ASSERT_TRUE(platform::initialize_com());

  struct Case {
    const char* name;
    std::function<bool()> call;
    // Substring that must appear in exactly one traced line.
    std::string traced;   // "<call> 失败：<subject>"
    uint32_t error;       // the error the call must fail with, 0 for any
  };
  const Case cases[] = {
      {"write_file into a missing folder", [&] { return platform::write_file(dir.path() + "无\\文件.bin", {"x"}); },
       "CreateFileW 失败：" + dir.path() + "无\\文件.bin", ERROR_PATH_NOT_FOUND},
      {"create_folder_path through a file", [&] { return platform::create_folder_path(blocker + "\\下\\"); },
       "CreateDirectoryW 失败：" + blocker + "（", ERROR_ALREADY_EXISTS},
      {"create_directory below a missing folder", [&] { return platform::create_directory(dir.path() + "无\\新"); },
       "CreateDirectoryW 失败：" + dir.path() + "无\\新", ERROR_PATH_NOT_FOUND},
      {"copy_new_file onto an existing file", [&] { return platform::copy_new_file(copy_from, blocker); },
       "CopyFileW 失败：" + copy_from + " → " + blocker, ERROR_FILE_EXISTS},
      {"registry_set_text below a volatile key",
       [&] { return platform::registry_set_text(platform::RegistryRoot::kCurrentUser, volatile_key + "\\子", "名", "v"); },
       "RegCreateKeyExW 失败：HKCU\\" + volatile_key + "\\子", ERROR_CHILD_MUST_BE_VOLATILE},
      {"create_shortcut into a missing folder",
       [&] { return platform::create_shortcut(dir.path() + "无\\链接", "C:\\x.exe"); },
       "失败：" + dir.path() + "无\\链接.lnk", 0},
      {"extract of a missing archive",
       [&] {
         platform::ZipComponent zip;
         // Compared with 1 so that a failed extraction (0) turns into false, like the other
         // wrappers.
         return zip.extract(dir.path() + "没有.tzp", dir.path() + "out\\") == 1;
       },
       "GetFileAttributesW 失败：" + dir.path() + "没有.tzp", ERROR_FILE_NOT_FOUND},
      {"copy_range_to_file past the end of the file",
       [&] {
         platform::ReadOnlyFile file;
         // The file holds one byte, so an offset of size()-1 = 0 and a length of 2 ask for one
         // byte past the end and get ERROR_HANDLE_EOF.
         return file.open(wide(copy_from).c_str()) &&
                file.copy_range_to_file(file.size() - 1, 2, dir.path() + "片段.bin");
       },
       "ReadFile 失败：" + copy_from, ERROR_HANDLE_EOF},
      {"ReadOnlyFile::open of a missing file",
       [&] {
         platform::ReadOnlyFile file;
         return file.open(wide(dir.path() + "没有.exe").c_str());
       },
       "CreateFileW 失败：" + dir.path() + "没有.exe", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_lines.clear();
    // Zeroed first, so a wrapper that fails without setting the last error shows 0 and fails the
    // next check.
    SetLastError(0);
    EXPECT_FALSE(c.call());
    const uint32_t error = GetLastError();
    EXPECT_NE(error, 0u);
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
    const std::vector<std::string> found = lines_with(c.traced);
    ASSERT_EQ(found.size(), 1u) << (g_lines.empty() ? "nothing traced" : g_lines.back());
    // The code must come right after the full-width parenthesis that closes the subject.
    EXPECT_TRUE(has(found[0], "（" + code_text(error))) << found[0];
  }
  // Removed only after every case, since the registry case needs the key to exist.
  RegDeleteKeyA(HKEY_CURRENT_USER, volatile_key.c_str());
}

TEST_F(OsFailureTrace, AFolderTreeThatCannotGoNamesTheFileThatStayed) {
  ScratchFolder dir;
  const std::string folder = dir.path() + "树\\";
  const std::string file = folder + "打开的.txt";
  ASSERT_TRUE(platform::create_directory(folder));
  ASSERT_TRUE(platform::write_file(file, {"x"}));
  // Share mode 0 keeps the file from being deleted while h is open.
  HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(platform::delete_directory(folder));
  // Closed only after the attempt, so the scratch folder can still clean up.
  CloseHandle(h);
  ASSERT_EQ(lines_with("DeleteFileW 失败：" + file).size(), 1u) << (g_lines.empty() ? "" : g_lines[0]);
  // The folder is named without its trailing backslash, followed directly by the parenthesis.
  EXPECT_EQ(lines_with("RemoveDirectoryW 失败：" + dir.path() + "树（").size(), 1u);
}

// Failures that are answers (a name taken, nothing there) and calls that
// succeed leave nothing in the trace: the log holds only what went wrong.
TEST_F(OsFailureTrace, AnswersAndSuccessesSayNothing) {
  ScratchFolder dir;
  EXPECT_TRUE(platform::create_folder_path(dir.path() + "甲\\乙\\"));
  // A second call on a path that exists already still succeeds, and traces nothing.
  EXPECT_TRUE(platform::create_folder_path(dir.path() + "甲\\乙\\"));
  // Refused because the folder exists: an answer, not a fault.
  EXPECT_FALSE(platform::create_directory(dir.path() + "甲"));
  EXPECT_TRUE(platform::write_file(dir.path() + "甲\\f.txt", {"a", "b"}));
  EXPECT_FALSE(platform::delete_file(dir.path() + "没有.txt"));
  EXPECT_FALSE(platform::delete_file(dir.path() + "没有\\没有.txt"));
  // A missing folder is no fault either: the call returns false and traces nothing.
  EXPECT_FALSE(platform::delete_directory(dir.path() + "没有\\"));
  std::string value;
  // A missing key and a missing value below an existing key both count as answers.
  EXPECT_FALSE(platform::registry_get_text(platform::RegistryRoot::kCurrentUser, "Software\\OrvaneNoSuchKey", "x", &value));
  EXPECT_FALSE(platform::registry_get_text(platform::RegistryRoot::kCurrentUser, "Software", "OrvaneNoSuchValue", &value));
  EXPECT_TRUE(platform::delete_directory(dir.path() + "甲\\"));
  EXPECT_TRUE(g_lines.empty()) << g_lines[0];
}

// A fault of an archive's data is told with the entry it was found in, and
// the extraction reports no OS error for it.
TEST_F(OsFailureTrace, ADataFaultNamesTheArchiveEntry) {
  ScratchFolder dir;
  ZipEntry bad_crc = stored("子/坏.txt", "data");
  bad_crc.corrupt_crc = true;
  // Cutting 4 bytes from the stated compressed size leaves the deflate stream short of its end.
  ZipEntry cut = deflated("子/短.txt", std::string(4000, 'a') + "bcdefgh");
  cut.compressed_size_delta = -4;
  // A deflated entry as the first one, its first data byte made an invalid
  // block type (final block, type 3).
  std::string broken = build_zip({deflated("坏压缩.txt", "some text to pack"), folder("子/")});
  // 30 is the fixed size of a ZIP local header; the name is counted in the bytes it is stored
  // with.
  broken[30 + std::string("坏压缩.txt").size() + 4] = static_cast<char>(0xFF);
  ZipEntry method = stored("子/方法.txt", "data");
  // A method number the extractor rejects, per the expected cause below.
  method.method = 12;

  struct Case {
    const char* name;
    std::string archive_bytes;
    std::string entry;
    std::string cause;
  };
  const Case cases[] = {
      {"CRC-32 mismatch", build_zip({folder("子/"), stored("子/好.txt", "ok"), bad_crc}), "子/坏.txt", "CRC-32 不符"},
      {"cut-off compressed data", build_zip({folder("子/"), cut}), "子/短.txt", "压缩数据不完整"},
      {"invalid compressed data", broken, "坏压缩.txt", "压缩数据有误"},
      {"unknown method", build_zip({folder("子/"), method}), "子/方法.txt", "不支持的压缩方法"},
      {"unsafe name", build_zip({stored("../外.txt", "x")}), "../外.txt", "名称不安全"},
  };
  // Numbers each case's archive and output folder, so no case reads or writes another's files.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_lines.clear();
    const std::string archive = dir.path() + "a" + std::to_string(n) + ".tzp";
    ASSERT_TRUE(platform::write_file(archive, {c.archive_bytes}));
    platform::ZipComponent zip;
    EXPECT_EQ(zip.extract(archive, dir.path() + "out" + std::to_string(n++) + "\\"), 0);
    // Faults in the archive's data are not OS failures, so no OS error is kept for them.
    EXPECT_EQ(zip.failure_os_error(), 0u);
    ASSERT_EQ(g_lines.size(), 1u) << (g_lines.empty() ? "nothing traced" : g_lines.back());
    // The whole line is fixed: the archive, the entry's name as stored, and the cause in
    // full-width parentheses.
    EXPECT_EQ(g_lines[0], "解压 失败：" + archive + " 中的条目 " + c.entry + "（" + c.cause + "）");
  }
  g_lines.clear();
  const std::string not_zip = dir.path() + "not.tzp";
  // Starts with the local-header signature but holds nothing after it, so the failure is traced
  // against the archive alone, with no entry named.
  ASSERT_TRUE(platform::write_file(not_zip, {"PK\x03\x04 and then nothing of a ZIP"}));
  platform::ZipComponent zip;
  EXPECT_EQ(zip.extract(not_zip, dir.path() + "out\\"), 0);
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_TRUE(has(g_lines[0], "解压 失败：" + not_zip + "（")) << g_lines[0];
}

}  // namespace
