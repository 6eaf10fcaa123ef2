#pragma once
// Path comparison for removal decisions: which paths the uninstaller may act
// on, judged on the text alone (no file-system calls), by GBK's double-byte
// rule (every path is GBK, on every system); links on disk are checked
// separately when an entry is opened.
#include <string>

namespace install {

// The canonical form of an absolute local path: "X:\" (drive letter
// upper-cased) followed by its components joined with single backslashes,
// '/' taken as '\', repeated separators collapsed and no trailing separator
// ("C:\" for the bare root). Empty (refused) for anything else: a relative
// path, a UNC or device prefix ("\\server", "\\?\", "\\.\"), a component that
// is "." or ".." or ends in a dot or blank (Windows trims those, so two texts
// would name one file), a ':' after the drive, a control byte, or a reserved
// device name (CON, NUL, COM1...). Double-byte characters by GBK's rule
// (platform/lead_bytes.h) are stepped over whole, so a
// trail byte 0x5C is not a separator.
std::string canonical_path(const std::string& path);

// The key two canonical paths are compared by: ASCII letters upper-cased,
// GBK double-byte characters left as they are (their trail bytes are never
// folded). Windows may treat more letters alike (full-width ones); a path that
// differs only in those compares unequal here, which can only keep a file.
std::string comparison_key(const std::string& canonical);

// True when path lies strictly below folder (both taken through
// canonical_path; false when either is refused). The folder itself is not
// inside.
bool is_inside(const std::string& path, const std::string& folder);

// True when a and b name the same path (both canonical and equal by key).
bool same_path(const std::string& a, const std::string& b);

// The folder part of a canonical path ("C:\a\b" gives "C:\a", "C:\a" gives
// "C:\"); empty for a root or an empty text.
std::string parent_path(const std::string& canonical);

}  // namespace install
