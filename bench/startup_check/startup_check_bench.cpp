// The start-up check (install::embedded_payloads_intact: CRC-32 of the three
// payloads, ~20 MB with the demo ones) timed in-process, against a baseline
// that only reads the same bytes from the program's file the same way (64 KB
// pieces) and XORs their 32-bit words. The first check reads pages not yet in
// the system's file cache, as the setup at start-up after a download does;
// the rounds after it read cached pages.
//   wine startup_check_bench.exe [ROUNDS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "install/payload_integrity.h"
#include "install/payloads.h"
#include "platform/program_file.h"

namespace {

double now_ms() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Reads every byte of the three payloads from the program's file, four at a
// time; the XOR keeps the reads.
uint32_t read_all(uint32_t* total) {
  uint32_t x = 0;
  *total = 0;
  install::CarriedPayloads carried;
  if (!install::find_carried_payloads(&carried)) return 0;
  for (const install::OverlayEntry& entry : carried.entries) {
    carried.file->read_range(carried.overlay_start + entry.offset, entry.length,
                             [&](const uint8_t* data, uint32_t size) {
                               uint32_t i = 0;
                               for (; i + 4 <= size; i += 4) {
                                 uint32_t word;
                                 std::memcpy(&word, data + i, 4);
                                 x ^= word;
                               }
                               for (; i < size; ++i) x ^= data[i];
                               return true;
                             });
    *total += entry.length;
  }
  return x;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
  double start = now_ms();
  const bool first_ok = install::embedded_payloads_intact();
  const double first_ms = now_ms() - start;

  double best_check = 1e9, best_read = 1e9;
  uint32_t total = 0, sum = 0;
  for (int r = 0; r < rounds; ++r) {
    start = now_ms();
    const bool ok = install::embedded_payloads_intact();
    const double check_ms = now_ms() - start;
    start = now_ms();
    sum += read_all(&total);
    const double read_ms = now_ms() - start;
    if (!ok) {
      std::fprintf(stderr, "the payloads failed the check\n");
      return 1;
    }
    if (check_ms < best_check) best_check = check_ms;
    if (read_ms < best_read) best_read = read_ms;
  }
  if (!first_ok) {
    std::fprintf(stderr, "the payloads failed the check\n");
    return 1;
  }
  std::printf("payloads: %.1f MB (sum of XORs %08x)\n", total / 1048576.0, static_cast<unsigned>(sum));
  std::printf("first check (pages read from the file): %.1f ms\n", first_ms);
  std::printf("check, best of %d: %.1f ms (%.0f MB/s)   read only: %.1f ms\n", rounds, best_check,
              total / 1048576.0 / (best_check / 1000.0), best_read);
  std::printf("ratio check / read: %.2f\n", best_check / best_read);
  return 0;
}
