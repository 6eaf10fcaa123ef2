#pragma once
// What the uninstaller says to the user (GBK). The closing texts are built
// from the outcome.
#include <string>

#include "uninstaller/remover.h"

namespace uninstaller {

extern const char kTitle[];
extern const char kQuestion[];
extern const char kNotInstalled[];
extern const char kCannotStart[];
// The copy was started but ended without its answer: what it removed is not known.
extern const char kCopyGaveNoAnswer[];
extern const char kBadCommandLine[];
extern const char kOtherRunning[];      // the setup or another uninstaller runs
extern const char kProgramsStillRunning[];  // the user cancelled while programs ran

// The log at path is missing / damaged; nothing was removed.
std::string log_missing_text(const std::string& path);
std::string log_damaged_text(const std::string& path);

// The closing text: removed (with the files kept because they were changed,
// the folders left because they still hold other files, and the note that
// the ODBC driver stays installed), or which entries could not be removed.
std::string closing_text(const Outcome& outcome);

}  // namespace uninstaller
