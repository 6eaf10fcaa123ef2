#pragma once
// Whether a path may be the /LOG= file of an elevated run. The setup and the
// uninstaller run as administrator or SYSTEM; a log path through a folder
// another user can replace with a link or junction would let that user have
// any file created or overwritten with those rights.
#include <string>

namespace platform {

// Empty when path may be the log; otherwise the reason it may not, in words
// for the user (ANSI code page):
// - a relative path (anything but "X:\..."), "C:x" and "\x" included;
// - a device or verbatim path ("\\.\", "\\?\", "\??\");
// - a network path ("\\server\share\..."): the server follows links there;
// - a "." or ".." component (the levels checked below would not be the ones
//   opened);
// - a path through a link or junction: every existing level below the drive
//   (or share), the file itself included, is looked at as itself
//   (GetFileAttributesA) and none may be a reparse point.
// A level that does not exist ends the walk: opening the log then fails.
// Any thread.
std::string log_path_problem(const std::string& path);

// The text rules alone (the first three above), without the file system.
std::string log_path_text_problem(const std::string& path);

}  // namespace platform
