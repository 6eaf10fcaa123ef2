#include "platform/step_times.h"

#include "platform/times_file.h"

namespace platform {

namespace {

enum class State { Unknown, Off, On };
State g_state = State::Unknown;
TimesFile g_file;

}  // namespace

void mark_step(const char* step) {
  if (g_state == State::Off) return;
  const long long now = TimesFile::now();
  if (g_state == State::Unknown) {
    g_file = TimesFile::open_named_by(L"SETUP_STEP_TIMES");
    g_state = g_file.is_open() ? State::On : State::Off;
  }
  if (g_state != State::On) return;
  TimesLine().word(step).number(g_file.microseconds(now)).write(g_file);
}

}  // namespace platform
