// Times the extraction component against the floor unpacker
// (bench/floor/floor_unpack.h) on the same archives, in one process, each
// into a fresh folder (the removal between extractions is not timed).
// Normally run through bench/extract/run.sh or bench/run.sh, which also time
// unzip on the same archives, one round of this program between two unzips.
//
//   wine-run extract_bench.exe SCRATCH_FOLDER ROUNDS FLOOR_FIRST ARCHIVE...
//
// Each round unpacks every archive with one side, then with the other
// (the floor first when FLOOR_FIRST is 1, alternating every round after), so
// neither side always meets a warmer cache. Prints one line per round:
// "component_ms <ms> floor_ms <ms> entries <n>"; exit code 1 when an
// extraction fails or the two sides unpack a different number of entries.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "floor_unpack.h"
#include "platform/files.h"
#include "platform/zip_extract.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string folder_for(const std::string& scratch, size_t i) { return scratch + "out" + std::to_string(i) + "\\"; }

void clear(const std::string& scratch, size_t count) {
  for (size_t i = 0; i < count; ++i) platform::delete_directory(folder_for(scratch, i));
}

// The component over every archive; entries unpacked, -1 on a failure.
double run_component(const std::string& scratch, const std::vector<std::string>& archives, int* entries) {
  clear(scratch, archives.size());
  platform::ZipComponent zip;
  int events = 0;
  zip.set_entry_done_handler([&](int) { ++events; });
  const Clock::time_point start = Clock::now();
  for (size_t i = 0; i < archives.size(); ++i) {
    if (zip.extract(archives[i], folder_for(scratch, i)) != 1) {
      *entries = -1;
      return 0;
    }
    --events;  // the closing event
  }
  const double ms = ms_since(start);
  *entries = events;
  return ms;
}

// The floor over every archive, its destination folders made as the
// component makes its own.
double run_floor(const std::string& scratch, const std::vector<std::string>& archives, int* entries) {
  clear(scratch, archives.size());
  const Clock::time_point start = Clock::now();
  *entries = 0;
  for (size_t i = 0; i < archives.size(); ++i) {
    platform::create_directory(folder_for(scratch, i));
    const int n = bench::floor_unpack(archives[i], folder_for(scratch, i));
    if (n < 0) {
      *entries = -1;
      return 0;
    }
    *entries += n;
  }
  return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: extract_bench SCRATCH_FOLDER ROUNDS FLOOR_FIRST ARCHIVE...\n");
    return 2;
  }
  std::string scratch = argv[1];
  if (scratch.back() != '\\') scratch += '\\';
  platform::create_folder_path(scratch);
  const int rounds = std::atoi(argv[2]);
  bool floor_first = std::atoi(argv[3]) == 1;
  const std::vector<std::string> archives(argv + 4, argv + argc);
  for (int r = 0; r < rounds; ++r, floor_first = !floor_first) {
    int component_entries = 0, floor_entries = 0;
    double component_ms = 0, floor_ms = 0;
    if (floor_first) floor_ms = run_floor(scratch, archives, &floor_entries);
    component_ms = run_component(scratch, archives, &component_entries);
    if (!floor_first) floor_ms = run_floor(scratch, archives, &floor_entries);
    if (component_entries < 0 || floor_entries < 0 || component_entries != floor_entries) {
      std::fprintf(stderr, "extraction failed: component %d entries, floor %d\n", component_entries, floor_entries);
      return 1;
    }
    std::printf("component_ms %.1f floor_ms %.1f entries %d\n", component_ms, floor_ms, component_entries);
  }
  // The last side's trees stay under SCRATCH_FOLDER\outN for comparison.
  return 0;
}
