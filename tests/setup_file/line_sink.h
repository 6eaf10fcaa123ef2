#pragma once
// The fixture's stand-in for the run's log (calling_conventions.cpp): a line
// goes to an object defined in another file, so the callers' bodies are a
// plain call the compiler cannot see through.
#include <string>

struct LineSink {
  // Keeps text as the last line received.
  void line(const std::string& text);
  std::string last;
};

extern LineSink g_sink;
