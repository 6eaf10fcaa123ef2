// Times the extraction component on one archive: best of ROUNDS extractions,
// each into a fresh folder (the removal between rounds is not timed).
// Normally run through bench/extract/run.sh, which also times unzip on the
// same archive and prints the ratio.
//
//   wine-run extract_bench.exe ARCHIVE DEST_FOLDER [ROUNDS]
//
// Prints "component_ms <best> entries <n> result <r>"; exit code 1 when an
// extraction does not return 1.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/zip_extract.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: extract_bench ARCHIVE DEST_FOLDER [ROUNDS]\n");
    return 2;
  }
  const std::string archive = argv[1];
  const std::string dest = argv[2];
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  double best_ms = 1e300;
  int events = 0, result = 0;
  for (int r = 0; r < rounds; ++r) {
    platform::delete_directory(dest);
    platform::ZipComponent zip;
    events = 0;
    zip.set_entry_done_handler([&](int) { ++events; });
    auto start = std::chrono::steady_clock::now();
    result = zip.extract(archive, dest);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (result != 1) {
      std::fprintf(stderr, "extract returned %d\n", result);
      return 1;
    }
    if (ms < best_ms) best_ms = ms;
  }
  std::printf("component_ms %.1f entries %d result %d\n", best_ms, events - 1, result);
  return 0;
}
