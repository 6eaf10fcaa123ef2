// Compiled and linked as the shipped programs are (shipped_program): a line
// handed on through each kind of callable the setup's code uses for its log
// must arrive as it was sent. A class's member function (this in ECX on
// 32-bit Windows) and a free function whose body is the same call (every
// argument on the stack: the invoker std::function makes for a lambda without
// captures) must not be merged into one: the merged copy reads the wrong
// argument (here: the std::function's empty storage as the string, an empty
// line). Prints one line per case and exits with 0 when every line arrived,
// 1 otherwise.
#include <cstdio>
#include <functional>
#include <string>

#include "tests/setup_file/line_sink.h"

namespace {

using Note = std::function<void(const std::string&)>;

// As the wizard's views pass their lists' lines to the log.
class LineView {
 public:
  virtual ~LineView() = default;
  virtual void add_line(const std::string& text) = 0;
};

class LogView : public LineView {
 public:
  void add_line(const std::string& text) override { g_sink.line(text); }
};

void named_note(const std::string& text) { g_sink.line(text); }

// Delivers text through one kind of callable; the sink's last line.
using Delivery = void (*)(LineView& view, const std::string& text);

const struct {
  const char* name;
  Delivery deliver;
} kCases[] = {
    {"virtual member", [](LineView& view, const std::string& text) { view.add_line(text); }},
    {"std::function of a lambda without captures",
     [](LineView&, const std::string& text) {
       const Note note = [](const std::string& line) { g_sink.line(line); };
       note(text);
     }},
    {"std::function of a named function",
     [](LineView&, const std::string& text) {
       const Note note = named_note;
       note(text);
     }},
    {"std::function of a lambda with a capture",
     [](LineView& view, const std::string& text) {
       const Note note = [&view](const std::string& line) { view.add_line(line); };
       note(text);
     }},
};

}  // namespace

int main() {
  LogView view;
  int failed = 0;
  for (const auto& c : kCases) {
    const std::string sent = std::string("a line through a ") + c.name;
    g_sink.last = "(nothing)";
    c.deliver(view, sent);
    const bool arrived = g_sink.last == sent;
    const std::string report = std::string(arrived ? "arrived" : "WRONG") + ": " + c.name + ": \"" + g_sink.last + "\"\n";
    std::fputs(report.c_str(), stdout);
    if (!arrived) ++failed;
  }
  return failed == 0 ? 0 : 1;
}
