#include "tests/setup_file/line_sink.h"

LineSink g_sink;

void LineSink::line(const std::string& text) { last = text; }
