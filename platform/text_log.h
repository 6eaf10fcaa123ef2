#pragma once
// A text log for people and their tools: UTF-8 with a byte-order mark, one
// line per event, each starting with the local time. Lines are handed in as
// bytes of the ANSI code page (GBK on a Chinese Windows) and converted.
#include <cstdint>
#include <string>

namespace platform {

class TextLog {
 public:
  TextLog() = default;
  ~TextLog();  // closes the file
  TextLog(const TextLog&) = delete;
  TextLog& operator=(const TextLog&) = delete;

  // Creates path anew and writes the byte-order mark EF BB BF. An existing
  // file there is deleted first (a link itself, not what it points to); when
  // that fails (the file is in use) so does open. False, with the OS error in *os_error when given, when the file
  // cannot be created; the log then stays closed and line() does nothing.
  bool open(const std::string& path, uint32_t* os_error = nullptr);
  bool is_open() const { return handle_ != 0; }

  // Writes "YYYY-MM-DD HH:MM:SS.mmm  " (local time), text converted from the
  // ANSI code page to UTF-8, and CR LF, straight through to the file, so a
  // process that dies later leaves every line written so far. Line breaks
  // inside text become blanks: one event stays one line. Callable from any
  // thread; lines never interleave. Does nothing while the log is closed.
  void line(const std::string& text);

  void close();

 private:
  intptr_t handle_ = 0;
};

// text (GBK, code page 936 on every system) as UTF-8; bytes that do not
// convert become U+FFFD.
std::string ansi_to_utf8(const std::string& text);

}  // namespace platform
