// Drives the real setup program for the page-5 and start-up benchmarks
// (bench/run.sh, bench/install/run.sh). Each call does one round and prints
// one line; the scripts interleave rounds with their baselines.
//
//   install_bench.exe page5 FRESH_FOLDER [probe]
//     Starts the setup with TEMP in FRESH_FOLDER (made here, must not exist),
//     walks to page 4 (shortcuts unticked, so page 6 would have nothing to
//     do) and times from the press of "开始安装" (entering page 5) until the
//     worker has written its closing line and made Next available. With
//     probe, a second thread sends WM_NULL to the wizard window with
//     SendMessageTimeout every 10 ms over the same span and keeps each
//     answer's delay. Checks the list's last line. Prints
//     "page5_ms <ms> lines <n> probes <n> max_ms <ms> p99_ms <ms> peak_kb <kb>"
//     (peak_kb: the setup's peak working set at the end), and last
//     " private_kb <kb>": the most private memory it had from its start to
//     the end of page 5, sampled. BENCH_SETUP_EXE
//     names another build of the setup to drive instead (a before/after
//     comparison in one run). With BENCH_HANDLERS
//     set, the setup also times each message its interface thread handles
//     (SETUP_HANDLER_TIMES, platform/ui/handler_times.cpp) and the line goes
//     on with " handler_max_ms <ms> busy <share>": the longest message of
//     page 5 and the share of page 5 the thread was busy. With BENCH_VERBOSE
//     set, the longest answers and when they were sent go to stderr, with
//     the messages the thread handled meanwhile when they were timed.
//
//   install_bench.exe start setup|bare|platform|PROGRAM FRESH_FOLDER [PROBE_MS]
//     Starts the setup, or the bare window program (bench/window), or its
//     variant after the setup's platform start (platform), or another
//     program whose window is titled "bare window" (a variant of it), with TEMP
//     in FRESH_FOLDER and times from CreateProcess until a visible top-level
//     window of the process has its title. Then waits 300 ms and reads its
//     peak working set. Prints "window_ms <ms> peak_kb <kb>"; with PROBE_MS,
//     then probes the idle window as page5 does for that long and adds
//     " probes <n> max_ms <ms> p99_ms <ms>" (the probe's own floor). The
//     program runs with SETUP_STEP_TIMES naming a file in FRESH_FOLDER; a
//     second line "steps <step> <ms> ..." gives each step it marked there
//     (platform/step_times.h) in ms after CreateProcess, first mark of each.
//     BENCH_SETUP_EXE names another build of the setup to start as "setup"
//     (bench/window/payload_size.sh: one with a larger payload).
//
//   install_bench.exe loaded FRESH_FOLDER DURATION_MS ARCHIVE...
//     The responsiveness floor: starts the bare window program, then probes
//     its window as page5 does while a thread of this program unpacks the
//     archives with the floor unpacker (bench/floor), each pass into a fresh
//     folder, again and again until DURATION_MS has passed (the last pass
//     finishes; the probe covers the whole load). Prints
//     "loaded_ms <ms> passes <n> probes <n> max_ms <ms> p99_ms <ms>".
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "automation.h"
#include "floor_unpack.h"
#include "wizard/control_ids.h"
#include "wizard/layout.h"

namespace {

double now_ms() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

size_t peak_kb(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize / 1024;
}

// The most private memory the process has had while sampled: its committed
// private bytes, read every 5 ms until stopped. Wine keeps no peak of them
// (it reports the current figure as the peak), hence the sampling. Unlike the
// working set it leaves out what the process shares: its program and DLL
// images and the files it maps (under Wine, the fonts for the Chinese texts).
class PrivateSampler {
 public:
  void start(HANDLE process) {
    thread_ = std::thread([this, process] {
      while (!stop_) {
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof counters;
        if (GetProcessMemoryInfo(process, &counters, sizeof counters) && counters.PagefileUsage / 1024 > peak_kb_)
          peak_kb_ = counters.PagefileUsage / 1024;
        Sleep(5);
      }
    });
  }
  size_t stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return peak_kb_;
  }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  size_t peak_kb_ = 0;
};

// Sends WM_NULL to the window every 10 ms until stopped; keeps each delay.
class Prober {
 public:
  void start(HWND window) {
    thread_ = std::thread([this, window] {
      while (!stop_) {
        const double sent = now_ms();
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) ++failures_;
        const double answered = now_ms();
        delays_.push_back(answered - sent);
        sent_at_.push_back(sent);
        const double next = sent + 10.0;
        if (answered < next) Sleep(static_cast<DWORD>(next - answered));
      }
    });
  }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  size_t count() const { return delays_.size(); }
  // The longest answers with their send times after origin, to stderr.
  void print_longest(double origin, size_t how_many) const {
    std::vector<size_t> order(delays_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return delays_[a] > delays_[b]; });
    for (size_t i = 0; i < order.size() && i < how_many; ++i)
      std::fprintf(stderr, "  answer after %.1f ms, sent at %.1f ms\n", delays_[order[i]], sent_at_[order[i]] - origin);
  }
  int failures() const { return failures_; }
  // Indices of the longest answers, longest first.
  std::vector<size_t> longest(size_t how_many) const {
    std::vector<size_t> order(delays_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return delays_[a] > delays_[b]; });
    order.resize(std::min(order.size(), how_many));
    return order;
  }
  double delay(size_t i) const { return delays_[i]; }
  double sent_at(size_t i) const { return sent_at_[i]; }
  // The delay below which share of the answers lie (nearest rank).
  double percentile(double share) const {
    if (delays_.empty()) return 0;
    std::vector<double> sorted = delays_;
    std::sort(sorted.begin(), sorted.end());
    size_t rank = static_cast<size_t>(share * static_cast<double>(sorted.size()) + 0.999999);
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
  }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::vector<double> delays_;
  std::vector<double> sent_at_;
  int failures_ = 0;
};

// Polls cond every millisecond; false after timeout_ms.
template <typename Cond>
bool wait_until(Cond cond, int timeout_ms) {
  const double start = now_ms();
  while (!cond()) {
    if (now_ms() - start > timeout_ms) return false;
    Sleep(1);
  }
  return true;
}

// One span of the setup's interface thread (SETUP_HANDLER_TIMES).
struct Span {
  std::string what;
  unsigned message;
  int id;
  int depth;
  double start_ms, ms;
};

std::vector<Span> read_spans(const std::string& file) {
  std::vector<Span> spans;
  FILE* f = std::fopen(file.c_str(), "r");
  if (!f) return spans;
  char what[48];
  unsigned message = 0;
  int id = 0, depth = 0;
  unsigned long long start = 0, us = 0;
  while (std::fscanf(f, "%47s %u %d %d %llu %llu", what, &message, &id, &depth, &start, &us) == 6)
    spans.push_back({what, message, id, depth, static_cast<double>(start) / 1000.0, static_cast<double>(us) / 1000.0});
  std::fclose(f);
  return spans;
}

void print_span(const Span& s, double origin) {
  std::fprintf(stderr, "    %*s%s msg 0x%04x id %d at %.1f ms: %.1f ms\n", 2 * s.depth, "", s.what.c_str(), s.message, s.id,
               s.start_ms - origin, s.ms);
}

// Prints the interface thread's spans that overlap [from, to] (those longer
// than a millisecond, and the outermost ones).
void print_spans_between(const std::vector<Span>& spans, double from, double to, double origin) {
  for (const Span& s : spans)
    if (s.start_ms < to && s.start_ms + s.ms > from && (s.depth == 0 || s.ms >= 1.0)) print_span(s, origin);
}

// FRESH_FOLDER made, with a trailing backslash; empty when it cannot be.
std::string fresh_folder(std::string path) {
  if (path.back() != '\\') path += '\\';
  return CreateDirectoryA(path.c_str(), nullptr) ? path : std::string();
}

int page5(const std::string& fresh, bool probe) {
  const std::string folder = fresh_folder(fresh);
  automation::SetupProcess s;
  const bool timed = GetEnvironmentVariableA("BENCH_HANDLERS", nullptr, 0) != 0;
  const std::string handlers_file = folder + "handlers.txt";
  std::vector<std::pair<std::string, std::string>> environment = {{"TEMP", folder}, {"TMP", folder}};
  if (timed) environment.push_back({"SETUP_HANDLER_TIMES", handlers_file});
  char other[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableA("BENCH_SETUP_EXE", other, MAX_PATH);
  const std::string exe = n > 0 && n < MAX_PATH ? std::string(other) : automation::setup_exe_path();
  if (folder.empty() || !s.start(exe, environment, folder)) {
    std::fprintf(stderr, "the setup did not start\n");
    return 1;
  }
  // From the start: the wizard decodes the program archive ahead of page 5.
  PrivateSampler private_memory;
  private_memory.start(s.process());
  if (!s.wait_for_window(wizard::kWindowTitle)) {
    std::fprintf(stderr, "no wizard window\n");
    private_memory.stop();
    return 1;
  }
  s.click(wizard::ids::kNextButton);
  s.click(wizard::ids::kNextButton);
  s.type_text(wizard::ids::kProgramFolderEdit, folder + "app\\");
  s.click(wizard::ids::kNextButton);
  s.type_text(wizard::ids::kDatabaseFolderEdit, folder + "db\\");
  s.click(wizard::ids::kNextButton);
  for (int id : {wizard::ids::kDesktopShortcutCheck, wizard::ids::kProgramsMenuCheck, wizard::ids::kStartMenuCheck})
    if (s.checked(id) == 1) s.click(id);

  // Next is disabled on entering page 5 and enabled by the worker's notice
  // right after its closing line; polling it reads the window's style and
  // costs the setup's threads nothing.
  HWND next = s.control(wizard::ids::kNextButton);
  Prober prober;
  if (probe) prober.start(s.window());
  const double start = now_ms();
  s.post_click(wizard::ids::kNextButton);
  const bool done = wait_until([&] { return !IsWindowEnabled(next); }, 60000) &&
                    wait_until([&] { return IsWindowEnabled(next) != FALSE; }, 600000);
  const double elapsed = now_ms() - start;
  prober.stop();
  const size_t private_peak = private_memory.stop();
  if (!done) {
    std::fprintf(stderr, "page 5 did not finish\n");
    return 1;
  }
  const size_t peak = peak_kb(s.process());
  const std::vector<std::string> lines = s.list_items(wizard::ids::kCopyList);
  if (lines.empty() || lines.back() != "程序安装完毕。") {
    std::fprintf(stderr, "page 5 ended without its closing line\n");
    return 1;
  }
  if (prober.failures()) std::fprintf(stderr, "%d probes timed out\n", prober.failures());
  const bool verbose = GetEnvironmentVariableA("BENCH_VERBOSE", nullptr, 0) != 0;
  std::printf("page5_ms %.1f lines %u probes %u max_ms %.1f p99_ms %.1f peak_kb %u", elapsed,
              static_cast<unsigned>(lines.size()), static_cast<unsigned>(prober.count()), prober.percentile(1.0),
              prober.percentile(0.99), static_cast<unsigned>(peak));
  if (timed) {
    // Page 5's spans: from the press of the button to Next made available.
    std::vector<Span> spans;
    for (const Span& sp : read_spans(handlers_file))
      if (sp.start_ms + sp.ms >= start && sp.start_ms <= start + elapsed) spans.push_back(sp);
    const Span* longest = nullptr;
    double busy = 0;
    for (const Span& sp : spans) {
      if (sp.depth != 0) continue;
      busy += sp.ms;
      if (!longest || sp.ms > longest->ms) longest = &sp;
    }
    std::printf(" handler_max_ms %.1f busy %.2f", longest ? longest->ms : 0.0, busy / elapsed);
    if (verbose && longest) {
      std::fprintf(stderr, "  the longest message of the interface thread and its parts:\n");
      print_spans_between(spans, longest->start_ms, longest->start_ms + longest->ms, start);
    }
    if (verbose)
      for (size_t i : prober.longest(3)) {
        std::fprintf(stderr, "  answer after %.1f ms, sent at %.1f ms, meanwhile:\n", prober.delay(i),
                     prober.sent_at(i) - start);
        print_spans_between(spans, prober.sent_at(i), prober.sent_at(i) + prober.delay(i), start);
      }
  } else if (verbose) {
    prober.print_longest(start, 8);
  }
  std::printf(" private_kb %u\n", static_cast<unsigned>(private_peak));
  TerminateProcess(s.process(), 0);
  WaitForSingleObject(s.process(), 10000);
  return 0;
}

// "steps <step> <ms> ...": each step of the file (first mark of each) in ms
// after begin; "steps" alone when there is no such file.
std::string step_times(const std::string& file, double begin) {
  std::string line = "steps";
  FILE* f = std::fopen(file.c_str(), "r");
  if (!f) return line;
  std::vector<std::string> seen;
  char step[80];
  unsigned long long us = 0;
  while (std::fscanf(f, "%79s %llu", step, &us) == 2) {
    if (std::find(seen.begin(), seen.end(), step) != seen.end()) continue;
    seen.push_back(step);
    char item[128];
    std::snprintf(item, sizeof item, " %s %.1f", step, static_cast<double>(us) / 1000.0 - begin);
    line += item;
  }
  std::fclose(f);
  return line;
}

int start(const std::string& which, const std::string& fresh, int idle_probe_ms) {
  const bool setup = which == "setup";
  char other[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableA("BENCH_SETUP_EXE", other, MAX_PATH);
  const std::string setup_exe = n > 0 && n < MAX_PATH ? std::string(other) : automation::setup_exe_path();
  const std::string program = setup                 ? setup_exe
                              : which == "bare"     ? BARE_WINDOW_PATH
                              : which == "platform" ? BARE_PLATFORM_WINDOW_PATH
                                                    : which;
  const std::string title = setup ? wizard::kWindowTitle : "bare window";
  const std::string folder = fresh_folder(fresh);
  automation::SetupProcess s;
  const std::string steps_file = folder + "steps.txt";
  const double begin = now_ms();
  if (folder.empty() ||
      !s.start(program, {{"TEMP", folder}, {"TMP", folder}, {"SETUP_STEP_TIMES", steps_file}}, folder)) {
    std::fprintf(stderr, "%s did not start\n", program.c_str());
    return 1;
  }
  HWND window = nullptr;
  const bool shown = wait_until(
      [&] {
        window = s.find_window(title);
        return window || !s.running();
      },
      60000);
  const double elapsed = now_ms() - begin;
  if (!shown || !window) {
    std::fprintf(stderr, "no window of %s\n", program.c_str());
    return 1;
  }
  Sleep(300);
  const size_t peak = peak_kb(s.process());
  std::printf("window_ms %.1f peak_kb %u", elapsed, static_cast<unsigned>(peak));
  if (idle_probe_ms > 0) {
    // The probe's own floor: the same WM_NULLs to a window with nothing to do.
    Prober prober;
    prober.start(window);
    Sleep(static_cast<DWORD>(idle_probe_ms));
    prober.stop();
    std::printf(" probes %u max_ms %.1f p99_ms %.1f", static_cast<unsigned>(prober.count()), prober.percentile(1.0),
                prober.percentile(0.99));
  }
  std::printf("\n%s\n", step_times(steps_file, begin).c_str());
  TerminateProcess(s.process(), 0);
  WaitForSingleObject(s.process(), 10000);
  return 0;
}

int loaded(const std::string& fresh, int duration_ms, const std::vector<std::string>& archives) {
  const std::string folder = fresh_folder(fresh);
  automation::SetupProcess s;
  if (folder.empty() || !s.start(BARE_WINDOW_PATH, {{"TEMP", folder}, {"TMP", folder}}, folder)) {
    std::fprintf(stderr, "the bare window program did not start\n");
    return 1;
  }
  HWND window = s.wait_for_window("bare window");
  if (!window) {
    std::fprintf(stderr, "no bare window\n");
    return 1;
  }
  Prober prober;
  prober.start(window);
  const double start = now_ms();
  int passes = 0;
  bool failed = false;
  std::thread unpacker([&] {
    while (now_ms() - start < duration_ms) {
      const std::string pass = folder + "pass" + std::to_string(passes) + "\\";
      CreateDirectoryA(pass.c_str(), nullptr);
      for (size_t i = 0; i < archives.size(); ++i) {
        const std::string destination = pass + std::to_string(i) + "\\";
        CreateDirectoryA(destination.c_str(), nullptr);
        if (bench::floor_unpack(archives[i], destination) < 0) failed = true;
      }
      ++passes;
      if (failed) return;
    }
  });
  unpacker.join();
  const double elapsed = now_ms() - start;
  prober.stop();
  if (failed) {
    std::fprintf(stderr, "the floor unpacker failed\n");
    return 1;
  }
  if (prober.failures()) std::fprintf(stderr, "%d probes timed out\n", prober.failures());
  if (GetEnvironmentVariableA("BENCH_VERBOSE", nullptr, 0)) prober.print_longest(start, 8);
  std::printf("loaded_ms %.1f passes %d probes %u max_ms %.1f p99_ms %.1f\n", elapsed, passes,
              static_cast<unsigned>(prober.count()), prober.percentile(1.0), prober.percentile(0.99));
  TerminateProcess(s.process(), 0);
  WaitForSingleObject(s.process(), 10000);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "page5") == 0)
    return page5(argv[2], argc > 3 && std::strcmp(argv[3], "probe") == 0);
  if (argc >= 4 && std::strcmp(argv[1], "start") == 0) return start(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 0);
  if (argc >= 5 && std::strcmp(argv[1], "loaded") == 0)
    return loaded(argv[2], std::atoi(argv[3]), std::vector<std::string>(argv + 4, argv + argc));
  std::fprintf(stderr,
               "usage: install_bench page5 FRESH_FOLDER [probe]\n"
               "       install_bench start setup|bare|platform|PROGRAM FRESH_FOLDER [PROBE_MS]\n"
               "       install_bench loaded FRESH_FOLDER DURATION_MS ARCHIVE...\n");
  return 2;
}
