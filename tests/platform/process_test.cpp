#include "platform/process.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/files.h"
#include "tests/platform/scratch.h"

namespace {

using testing_support::read_file;
using testing_support::ScratchFolder;

TEST(SystemFolder, EndsWithBackslashAndHoldsSystemPrograms) {
  std::string sys = platform::system_folder();
  ASSERT_FALSE(sys.empty());
  EXPECT_EQ(sys.back(), '\\');
  EXPECT_NE(sys[sys.size() - 2], '\\');
  EXPECT_TRUE(platform::file_exists(sys + "cmd.exe"));
  EXPECT_TRUE(platform::file_exists(sys + "regsvr32.exe"));
  EXPECT_TRUE(platform::file_exists(sys + "msiexec.exe"));
}

TEST(RunProgram, WaitsForTheProgramWhenAsked) {
  ScratchFolder dir;
  std::string out = dir.path() + "输出.txt";
  std::string line = platform::system_folder() + "cmd.exe /c echo done>\"" + out + "\"";
  ASSERT_TRUE(platform::run_program(line, true, platform::kShowHidden));
  EXPECT_EQ(read_file(out).substr(0, 4), "done");
}

TEST(RunProgram, ReturnsAtOnceWithoutWaiting) {
  ScratchFolder dir;
  std::string out = dir.path() + "late.txt";
  std::string line = platform::system_folder() + "cmd.exe /c echo late>\"" + out + "\"";
  ASSERT_TRUE(platform::run_program(line, false, platform::kShowHidden));
  for (int i = 0; i < 200 && read_file(out).substr(0, 4) != "late"; ++i) Sleep(50);
  EXPECT_EQ(read_file(out).substr(0, 4), "late");
  Sleep(100);  // let cmd close the file before the folder goes
}

TEST(RunProgram, FalseWhenNothingStarts) {
  EXPECT_FALSE(platform::run_program("", true, platform::kShowHidden));
  uint32_t exit_code = 77, os_error = 0;
  EXPECT_FALSE(platform::run_program("C:\\no\\such\\program.exe /x", true, platform::kShowHidden, &exit_code,
                                     &os_error));
  EXPECT_EQ(os_error, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(exit_code, 77u) << "no exit code without a process";
}

TEST(RunProgram, GivesTheExitCodeOfAProgramWaitedFor) {
  for (uint32_t expected : {0u, 3u, 1603u}) {
    uint32_t exit_code = 77;
    ASSERT_TRUE(platform::run_program(platform::system_folder() + "cmd.exe /c exit " + std::to_string(expected), true,
                                      platform::kShowHidden, &exit_code));
    EXPECT_EQ(exit_code, expected);
  }
}

// A child gets the folder it is given as its current folder, not the
// setup's (a download folder where a DLL may be planted).
TEST(RunChild, StartsTheChildInTheFolderGiven) {
  ScratchFolder dir, elsewhere;
  const std::string out = dir.path() + "folder.txt";
  char previous[MAX_PATH];
  GetCurrentDirectoryA(sizeof previous, previous);
  SetCurrentDirectoryA(elsewhere.path().c_str());
  const platform::ChildRun run =
      platform::run_child(std::string("\"") + HELD_FILE_HELPER + "\" folder \"" + out + "\"", platform::system_folder());
  SetCurrentDirectoryA(previous);
  ASSERT_TRUE(run.started);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  std::string folder = read_file(out);
  if (!folder.empty() && folder.back() != '\\') folder.push_back('\\');
  EXPECT_STRCASEEQ(folder.c_str(), platform::system_folder().c_str());
}

TEST(RunChild, GivesTheExitCodeAndRefusesAStartWithoutAFolder) {
  for (uint32_t expected : {0u, 3u, 1603u}) {
    const platform::ChildRun run =
        platform::run_child(platform::system_folder() + "cmd.exe /c exit " + std::to_string(expected), platform::system_folder());
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exit_code, expected);
    EXPECT_FALSE(run.timed_out);
  }
  const platform::ChildRun none = platform::run_child(platform::system_folder() + "cmd.exe /c exit 0", "");
  EXPECT_FALSE(none.started);
  EXPECT_EQ(none.os_error, static_cast<uint32_t>(ERROR_INVALID_PARAMETER));
  const platform::ChildRun missing = platform::run_child("C:\\no\\such\\program.exe /x", platform::system_folder());
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.os_error, static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
}

// A child that never ends (a registration showing a box nobody answers) is
// ended at the limit and counted as failed; the limit here is small, the
// child's end never comes, so the outcome does not depend on the machine's
// speed.
TEST(RunChild, EndsAChildThatOutlivesTheLimit) {
  platform::set_child_time_limit_ms(300);
  const platform::ChildRun run =
      platform::run_child(std::string("\"") + HELD_FILE_HELPER + "\" forever", platform::system_folder());
  platform::set_child_time_limit_ms(0);
  EXPECT_EQ(platform::child_time_limit_ms(), platform::kDefaultChildTimeLimitMs);
  ASSERT_TRUE(run.started);
  EXPECT_TRUE(run.timed_out);
  EXPECT_EQ(run.exit_code, static_cast<uint32_t>(ERROR_TIMEOUT));
}

std::atomic<int> thread_runs{0};
std::atomic<DWORD> thread_id{0};
void count_run() {
  thread_id = GetCurrentThreadId();
  ++thread_runs;
}

TEST(StartThread, RunsRoutineOnAnotherThreadAndKeepsHandleOpen) {
  intptr_t handle = 0;
  ASSERT_TRUE(platform::start_thread(count_run, &handle));
  ASSERT_NE(handle, 0);
  // The handle is still open and waitable.
  ASSERT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(handle), 10000), WAIT_OBJECT_0);
  EXPECT_EQ(thread_runs.load(), 1);
  EXPECT_NE(thread_id.load(), GetCurrentThreadId());
  EXPECT_TRUE(platform::close_thread_handle(handle));
}

TEST(StartThread, ItsPriorityCanBeLoweredBelowNormal) {
  intptr_t handle = 0;
  ASSERT_TRUE(platform::start_thread(count_run, &handle));
  EXPECT_TRUE(platform::lower_thread_priority(handle));
  EXPECT_EQ(GetThreadPriority(reinterpret_cast<HANDLE>(handle)), THREAD_PRIORITY_BELOW_NORMAL);
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(handle), 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(platform::close_thread_handle(handle));
  EXPECT_FALSE(platform::lower_thread_priority(0));
}

TEST(StartThread, RefusesMissingRoutineOrVariable) {
  intptr_t handle = 123;
  EXPECT_FALSE(platform::start_thread(nullptr, &handle));
  EXPECT_EQ(handle, 0);
  EXPECT_FALSE(platform::start_thread(count_run, nullptr));
  EXPECT_FALSE(platform::close_thread_handle(0));
}

}  // namespace
