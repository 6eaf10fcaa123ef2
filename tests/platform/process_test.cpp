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
