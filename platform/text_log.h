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

  // Opens path as the log, emptied, and writes the byte-order mark EF BB BF.
  // Refused (false, *refusal says why in words for the user, *os_error
  // ERROR_ACCESS_DENIED) when log_path_problem (log_path.h) names a problem,
  // when the file is a link or a folder, has more than one hard link, or
  // really lies elsewhere than path says (a folder on the way became a link
  // after the check; the path compared in its long form, so an 8.3 spelling
  // of the right folder is accepted). Nothing is deleted first: the file is opened, or made
  // when missing, without following a link in the last component, checked
  // through that handle, and only then emptied; a file this call made for a
  // refused path is removed again through the handle that made it (delete
  // access is asked in the creating call; the lines are then written through
  // a second handle without it, so readers need not share deletion). False, with the
  // OS error in *os_error when given, when the file cannot be opened or
  // written; the log then stays closed and line() does nothing.
  bool open(const std::string& path, uint32_t* os_error = nullptr, std::string* refusal = nullptr);
  // Opens path to add lines after those already there (the lines another
  // process of the same run wrote), or makes it as open() does when there is
  // no file of that name. The same refusals as open(): a path log_path_problem
  // names, a link or folder, a file with more than one name, or one that
  // really lies elsewhere; it is never written through. False, with the OS
  // error in *os_error when given, when it cannot be opened; the log then
  // stays closed.
  bool open_to_append(const std::string& path, uint32_t* os_error = nullptr, std::string* refusal = nullptr);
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

// Whether path may be the log, decided as TextLog::open decides it, before
// the run does anything: empty when it may; otherwise why not, in words for
// the user: a problem log_path_problem names, the file a link or folder,
// with more than one hard link, or really lying elsewhere than path says in
// its long form (an 8.3 spelling of the right folder is the same place), or
// the file could not be opened or made (a missing folder: the OS error's
// words). The file is opened, or made when missing, without following a link
// in its last component and with delete access in the creating call, checked
// through that handle and left as it was: a file made only for the check is
// removed again through the same handle, an existing one is not changed.
// Any thread.
std::string log_file_problem(const std::string& path);

// text (GBK, code page 936 on every system) as UTF-8; bytes that do not
// convert become U+FFFD.
std::string ansi_to_utf8(const std::string& text);

}  // namespace platform
