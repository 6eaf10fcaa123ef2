#pragma once
// Start-up step times for the first-window benchmark (bench/window). When the
// environment variable SETUP_STEP_TIMES names a file that does not exist yet,
// the first mark makes it and every mark appends one line
// "<step> <microseconds>", the time read from the performance counter (one
// clock for every process of the machine, so the benchmark sets the steps
// against its own CreateProcess). Without the variable, or when the file
// exists, a mark does nothing but test a flag.
namespace platform {

// Appends step's line when the times are asked for. The first mark of a
// process must come before it starts other threads (it reads the variable
// and opens the file); step is a single word.
void mark_step(const char* step);

}  // namespace platform
