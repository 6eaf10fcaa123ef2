// The one rule for failures that pass by themselves: the decision as a table,
// and a file held by another program (a scanner's stand-in) that a delete
// waits out. The waiting is the test's own: the helper is told to let go at
// the first wait, so nothing here depends on time.
#include "platform/transient_retry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_entry.h"
#include "platform/files.h"
#include "platform/os_error.h"
#include "tests/platform/scratch.h"

namespace {

using testing_support::ScratchFolder;

TEST(TransientRetry, FileRuleDecidesErrorAttemptAndWait) {
  struct Case {
    uint32_t error;
    bool just_written;
    int retry;
    uint32_t expected_ms;
  };
  const Case cases[] = {
      {32, false, 1, 50},    {32, false, 2, 100},   {32, false, 3, 200},  {32, false, 4, 400},
      {32, false, 5, 800},   {32, false, 6, 1000},  {32, false, 8, 1000}, {32, false, 9, 0},
      {33, false, 1, 50},    {303, false, 1, 50},   {303, true, 8, 1000},
      {5, true, 1, 50},      {5, true, 8, 1000},    {5, true, 9, 0},
      {5, false, 1, 0},      // access denied on someone else's file is an answer
      {2, true, 1, 0},       {3, true, 1, 0},       {112, true, 1, 0},    {0, true, 1, 0},
      {32, false, 0, 0},     {32, false, -1, 0},
  };
  uint32_t total = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(platform::file_retry_delay_ms(c.error, c.just_written, c.retry), c.expected_ms)
        << "error " << c.error << " written " << c.just_written << " retry " << c.retry;
  }
  for (int retry = 1; retry <= platform::kFileRetries; ++retry) total += platform::file_retry_delay_ms(32, false, retry);
  // "A few seconds" in all: long enough for a scan, short enough for a person.
  EXPECT_GE(total, 3000u);
  EXPECT_LE(total, 8000u);
}

TEST(TransientRetry, MsiexecRuleWaitsForAnotherInstallationAndRetriesAnUnopenedPackageOnce) {
  struct Case {
    uint32_t exit_code;
    int retry;
    uint32_t expected_ms;
  };
  const Case cases[] = {
      {1618, 1, platform::kMsiBusyWaitMs}, {1618, platform::kMsiBusyRetries, platform::kMsiBusyWaitMs},
      {1618, platform::kMsiBusyRetries + 1, 0},
      {1619, 1, platform::kMsiOpenWaitMs}, {1619, 2, 0},
      {0, 1, 0}, {3010, 1, 0}, {1641, 1, 0}, {1603, 1, 0}, {1618, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::msiexec_retry_delay_ms(c.exit_code, c.retry), c.expected_ms)
        << "exit code " << c.exit_code << " retry " << c.retry;
}

// The helper holding a file: started with its two events, returns once the
// file is held.
struct HeldFile {
  PROCESS_INFORMATION process = {};
  HANDLE held = nullptr;
  HANDLE release = nullptr;

  explicit HeldFile(const std::string& path) {
    const std::string tag = std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount());
    const std::string held_name = "held_file_" + tag, release_name = "release_file_" + tag;
    held = CreateEventA(nullptr, TRUE, FALSE, held_name.c_str());
    release = CreateEventA(nullptr, TRUE, FALSE, release_name.c_str());
    std::string line = std::string("\"") + HELD_FILE_HELPER + "\" hold \"" + path + "\" " + held_name + " " + release_name;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process) &&
              WaitForSingleObject(held, 60000) == WAIT_OBJECT_0;
  }
  ~HeldFile() {
    let_go();
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(held);
    CloseHandle(release);
  }
  // Tells the helper to close the file and waits until it has ended.
  void let_go() {
    SetEvent(release);
    if (process.hProcess) WaitForSingleObject(process.hProcess, 60000);
  }
  bool started = false;
};

HeldFile* g_held = nullptr;
std::vector<uint32_t> g_waits;
std::vector<std::string> g_traced;

// The test's wait: the scanner lets go at the first one.
void let_go_at_first_wait(uint32_t ms) {
  if (g_waits.empty() && g_held) g_held->let_go();
  g_waits.push_back(ms);
}
// A scanner that never lets go.
void never_let_go(uint32_t ms) { g_waits.push_back(ms); }
void keep_trace(const std::string& line) { g_traced.push_back(line); }

struct RetryScope {
  explicit RetryScope(platform::RetryWait wait) {
    g_waits.clear();
    g_traced.clear();
    platform::set_retry_wait(wait);
    platform::set_os_failure_sink(keep_trace);
  }
  ~RetryScope() {
    platform::set_retry_wait(nullptr);
    platform::set_os_failure_sink(nullptr);
    g_held = nullptr;
  }
};

bool traced_retry(const std::string& call) {
  for (const std::string& line : g_traced)
    if (line.find(call) == 0 && line.find("毫秒后第 1 次重试") != std::string::npos) return true;
  return false;
}

TEST(TransientRetry, ADeleteWaitsForAProgramHoldingTheFile) {
  ScratchFolder dir;
  const std::string file = dir.path() + "刚写的.dll";
  ASSERT_TRUE(platform::write_file(file, {"MZ"}));
  HeldFile holder(file);
  ASSERT_TRUE(holder.started);
  RetryScope scope(let_go_at_first_wait);
  g_held = &holder;
  EXPECT_TRUE(platform::delete_file(file));
  EXPECT_FALSE(platform::file_exists(file));
  EXPECT_EQ(g_waits, std::vector<uint32_t>{50});
  EXPECT_TRUE(traced_retry("DeleteFileW")) << (g_traced.empty() ? "" : g_traced[0]);
}

TEST(TransientRetry, ARenameWaitsForAProgramHoldingTheFile) {
  ScratchFolder dir;
  const std::string file = dir.path() + "new.exe", moved = dir.path() + "moved.exe";
  ASSERT_TRUE(platform::write_file(file, {"MZ"}));
  HeldFile holder(file);
  ASSERT_TRUE(holder.started);
  RetryScope scope(let_go_at_first_wait);
  g_held = &holder;
  EXPECT_TRUE(platform::move_file_on_volume(file, moved));
  EXPECT_TRUE(platform::file_exists(moved));
  EXPECT_EQ(g_waits, std::vector<uint32_t>{50});
  EXPECT_TRUE(traced_retry("MoveFileExW"));
}

// The uninstaller removes a file through a handle opened for deletion.
TEST(TransientRetry, ARemovalThroughAHandleWaitsForAProgramHoldingTheFile) {
  ScratchFolder dir;
  const std::string file = dir.path() + "component.ocx";
  ASSERT_TRUE(platform::write_file(file, {"MZ"}));
  HeldFile holder(file);
  ASSERT_TRUE(holder.started);
  RetryScope scope(let_go_at_first_wait);
  g_held = &holder;
  platform::FileEntry entry;
  unsigned long error = 0;
  ASSERT_TRUE(entry.open(file, &error)) << error;
  EXPECT_TRUE(entry.remove(&error)) << error;
  EXPECT_FALSE(platform::file_exists(file));
  EXPECT_EQ(g_waits, std::vector<uint32_t>{50});
  EXPECT_TRUE(traced_retry("CreateFileW"));
}

TEST(TransientRetry, AFileHeldForGoodFailsAfterTheLastRetry) {
  ScratchFolder dir;
  const std::string file = dir.path() + "held.dll";
  ASSERT_TRUE(platform::write_file(file, {"MZ"}));
  HeldFile holder(file);
  ASSERT_TRUE(holder.started);
  {
    RetryScope scope(never_let_go);
    EXPECT_FALSE(platform::delete_file(file));
    EXPECT_EQ(platform::last_os_error(), platform::kErrorSharingViolation);
    EXPECT_EQ(g_waits.size(), static_cast<size_t>(platform::kFileRetries));
  }
  holder.let_go();
}

}  // namespace
