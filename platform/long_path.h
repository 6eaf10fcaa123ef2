#pragma once
// A path's long form: what it is, not how it was spelled. NTFS (and Wine on
// the prefix's drives) gives many names an 8.3 alias ("C:\PELM~31B" for
// "C:\PelmoraShopLong"); two spellings of one folder must compare equal, and
// a folder typed by its alias is recorded by its long name.
//
// A call that fails is not traced: the path as given (or its long name) is
// then the answer, and a comparison by it can only find less alike. The
// unattended run's log must not fill with lines for every process whose
// program file cannot be opened.
#include <string>

namespace platform {

// The long name of path (GBK): the longest part of it that exists with each
// level's 8.3 alias replaced by the level's long name (GetLongPathNameW),
// then the rest as given. Links are not resolved: only names change. '/' is
// taken as '\'; a path that ended with a separator ends with one backslash.
// The path as given when nothing of it below the drive exists, when the call
// fails or when a long name has no GBK form. Any thread.
std::string long_name_path(const std::string& path);

// Where path really lies, in long form (GBK): its longest existing part opened
// as itself (FILE_FLAG_OPEN_REPARSE_POINT: a link at that level is not
// followed, links above it are, as every open follows them) and named by
// GetFinalPathNameByHandleW (DOS form, "\\?\" dropped), then the rest as
// given. Where that cannot be told (no handle, no drive-letter form, no GBK
// form) the long_name_path form instead. For comparing two paths: both go
// through this. Trailing separator as long_name_path. Any thread.
std::string real_long_path(const std::string& path);

}  // namespace platform
