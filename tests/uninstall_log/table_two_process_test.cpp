// Two real processes appending to one log at the same time: every append
// either lands whole or fails cleanly, serials are unique and the count
// matches the records.
#include <gtest/gtest.h>

#include <map>

#include "table_test_util.h"

using namespace uninstall_log;
using namespace table_test;

namespace {

TEST(TableTwoProcesses, AppendsNeverCollide) {
  TempFolder dir("two_processes");
  const std::string log = dir / "uninstall.log";
  ASSERT_TRUE(CreateTable(log, LogFields()));
  const int kPerProcess = 1000;
  const std::string name = "table_two_process_" + std::to_string(GetCurrentProcessId());
  HANDLE ready = CreateSemaphoreA(nullptr, 0, 2, (name + "_ready").c_str());
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, (name + "_go").c_str());
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(go, nullptr);
  const std::string helper = "\"" + ProgramFolder() + "table_append_helper.exe\" \"" + log + "\" ";
  HANDLE p1 = StartProcess(helper + "1 " + std::to_string(kPerProcess) + " " + name);
  HANDLE p2 = StartProcess(helper + "2 " + std::to_string(kPerProcess) + " " + name);
  ASSERT_NE(p1, nullptr);
  ASSERT_NE(p2, nullptr);
  // Both helpers have the log open before either appends.
  EXPECT_EQ(WaitForSingleObject(ready, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(ready, 30000), WAIT_OBJECT_0);
  SetEvent(go);
  const long ok1 = WaitExitCode(p1), ok2 = WaitExitCode(p2);
  CloseHandle(go);
  CloseHandle(ready);
  ASSERT_GE(ok1, 1);
  ASSERT_LE(ok1, kPerProcess);
  ASSERT_GE(ok2, 1);
  ASSERT_LE(ok2, kPerProcess);
  std::printf("appended: %ld + %ld of %d each\n", ok1, ok2, kPerProcess);

  ParsedTable t;
  std::string error;
  const std::string bytes = ReadBytes(log);
  ASSERT_TRUE(ParseTable(bytes, &t, &error)) << error;
  EXPECT_EQ(t.header.count, ok1 + ok2);
  EXPECT_EQ(t.header.next_serial, ok1 + ok2 + 1);
  EXPECT_EQ(t.missing_records, 0);
  EXPECT_EQ(t.trailing_bytes, 0);
  std::map<int, int> last_index = {{1, -1}, {2, -1}};
  std::map<int, long> per_tag;
  for (size_t i = 0; i < t.records.size(); ++i) {
    const std::string& r = t.records[i];
    EXPECT_EQ(GetInt32(r.data()), static_cast<int32_t>(i + 1)) << "serial of record " << i;
    const int tag = static_cast<int>(FieldInt(r, t.fields[2]));
    ASSERT_TRUE(tag == 1 || tag == 2) << "record " << i;
    const std::string text = FieldText(r, t.fields[1]);
    const std::string prefix = "P" + std::to_string(tag) + "-";
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    const int index = std::stoi(text.substr(prefix.size()));
    EXPECT_GT(index, last_index[tag]) << text;  // each writer's records in its order, none twice
    last_index[tag] = index;
    ++per_tag[tag];
    // The rest of the text field is zero: no two records overlap.
    EXPECT_EQ(r.substr(8 + text.size(), 510 - text.size()), std::string(510 - text.size(), '\0'));
    EXPECT_GE(FieldInt(r, t.fields[0]), 1);
  }
  EXPECT_EQ(per_tag[1], ok1);
  EXPECT_EQ(per_tag[2], ok2);
}

}  // namespace
