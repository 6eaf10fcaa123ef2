// How long the interface thread spends in each message it handles, for the
// page-5 benchmark (bench/install). When the environment variable
// SETUP_HANDLER_TIMES names a file that does not exist yet, every timed span
// appends one line "<what> <message> <control id> <depth> <start µs> <µs>",
// the times from the performance counter (one clock for every process, so
// the benchmark sets them against its own probe's answers). Depth 0 is a
// span the message loop or a sent message started; deeper ones are parts of
// it. Without the variable, or when the file exists, a span tests a flag.
#include <windows.h>

#include "platform/times_file.h"
#include "platform/ui/toolkit_internal.h"

namespace platform::ui {
namespace {

TimesFile g_file;  // opened once on the interface thread
int g_depth = 0;

}  // namespace

void open_handler_times() { g_file = TimesFile::open_named_by(L"SETUP_HANDLER_TIMES"); }

HandlerSpan::HandlerSpan(const char* what, unsigned message, int id) {
  if (!what || !g_file.is_open() || !on_interface_thread()) return;
  what_ = what;
  message_ = message;
  id_ = id;
  depth_ = g_depth++;
  start_ = TimesFile::now();
}

HandlerSpan::~HandlerSpan() {
  if (!what_) return;
  const long long end = TimesFile::now();
  --g_depth;
  const unsigned long long start_us = g_file.microseconds(start_);
  TimesLine()
      .word(what_, 40)
      .number(message_)
      .signed_number(id_)
      .number(static_cast<unsigned long long>(depth_))
      .number(start_us)
      .number(g_file.microseconds(end) - start_us)
      .write(g_file);
}

}  // namespace platform::ui
