#pragma once
// Timing files the benchmarks ask for (bench/window, bench/install): one line
// of words and numbers per event, the times in microseconds of the
// performance counter (one clock for every process of the machine, so a
// benchmark sets them against its own). No C runtime formatting and no
// allocation, so a mark costs the same wherever it stands.
namespace platform {

// A file for timing lines, opened from the file name in the environment
// variable `variable` only when that file does not exist yet: the setup runs
// elevated, and a name in its environment must not make it add lines to a
// file that is already there. Closed by the system when the process ends.
class TimesFile {
 public:
  // Opens the file; without the variable, with a name of MAX_PATH or more
  // characters, or when the file exists or cannot be made, the result is
  // closed and every write does nothing.
  static TimesFile open_named_by(const wchar_t* variable);
  TimesFile() = default;

  bool is_open() const { return handle_ != nullptr; }
  // Microseconds of a performance-counter reading.
  unsigned long long microseconds(long long counter) const;
  // A counter reading now.
  static long long now();

 private:
  friend class TimesLine;
  void* handle_ = nullptr;
  long long frequency_ = 1;
};

// One line under construction: words and unsigned numbers separated by
// single blanks, written whole with write().
class TimesLine {
 public:
  // Appends a word (at most `longest` bytes of it) or a number, with a blank
  // before it unless it is the first.
  TimesLine& word(const char* text, int longest = 64);
  TimesLine& number(unsigned long long value);
  TimesLine& signed_number(long long value);
  // Ends the line with a newline and appends it to file in one write.
  void write(const TimesFile& file);

 private:
  void put(char c);
  void separate();
  void put_digits(unsigned long long value);
  char text_[160];
  int length_ = 0;
};

}  // namespace platform
