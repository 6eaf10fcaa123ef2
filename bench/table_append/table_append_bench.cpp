// The cost of appending to the uninstall log, against a plain append of the
// same bytes measured in the same run.
//
// Run (from the build folder, after building):
//   ./wine-run bench/table_append/table_append_bench.exe [RECORDS]
// RECORDS defaults to 3000. Prints microseconds per append for
//   - AddRecord alone,
//   - RecordCount + AddRecord (what the install worker does per entry),
//   - the baseline: one 522-byte WriteFile at the end of an open file,
// and the ratios of the first two to the baseline. Best of five rounds each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/table_file.h"
#include "uninstall_log/table_engine.h"

using namespace uninstall_log;
using Clock = std::chrono::steady_clock;

namespace {

const std::vector<FieldSpec> kLogFields = {{"id", 3}, {"lj", 10, 510}, {"lx", 3}};
const std::string kPath = "C:\\Pelmora\\安装\\a\\b\\some_installed_file.dll";

std::string BenchFile(const char* name) {
  const char* tmp = std::getenv("TEMP");
  return std::string(tmp ? tmp : ".") + "\\" + name;
}

// Microseconds per AddRecord (with RecordCount first when with_count).
double TimeTable(int records, bool with_count) {
  const std::string file = BenchFile("table_append_bench.log");
  if (!CreateTable(file, kLogFields) || !OpenTable(file)) {
    std::fprintf(stderr, "cannot create %s\n", file.c_str());
    std::exit(1);
  }
  const auto start = Clock::now();
  for (int i = 0; i < records; ++i) {
    const int32_t id = with_count ? RecordCount() + 1 : i + 1;
    if (!AddRecord({id, kPath, 0})) {
      std::fprintf(stderr, "AddRecord failed\n");
      std::exit(1);
    }
  }
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / records;
  CloseTable();
  std::remove(file.c_str());
  return us;
}

// Microseconds per plain write of the same record bytes at the file's end.
double TimePlain(int records) {
  const std::string file = BenchFile("table_append_bench.raw");
  TableLayout layout;
  BuildLayout(kLogFields, &layout, nullptr);
  std::string record;
  EncodeRecord(1, layout.fields, layout.record_length, {1, kPath, 0}, &record);
  platform::TableFile f;
  if (!f.CreateExclusive(file)) {
    std::fprintf(stderr, "cannot create %s\n", file.c_str());
    std::exit(1);
  }
  const auto start = Clock::now();
  for (int i = 0; i < records; ++i) {
    if (!f.WriteAt(332 + static_cast<int64_t>(i) * layout.record_length, record.data(),
                   static_cast<uint32_t>(record.size()))) {
      std::fprintf(stderr, "WriteFile failed\n");
      std::exit(1);
    }
  }
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / records;
  f.Close();
  std::remove(file.c_str());
  return us;
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3000;
  double add = 1e300, worker = 1e300, plain = 1e300;
  for (int round = 0; round < 5; ++round) {
    add = std::min(add, TimeTable(records, false));
    worker = std::min(worker, TimeTable(records, true));
    plain = std::min(plain, TimePlain(records));
  }
  std::printf("records per round:           %d\n", records);
  std::printf("plain WriteFile append:      %8.2f us\n", plain);
  std::printf("AddRecord:                   %8.2f us  (%.1fx)\n", add, add / plain);
  std::printf("RecordCount + AddRecord:     %8.2f us  (%.1fx)\n", worker, worker / plain);
  return 0;
}
