#pragma once
// Creating a folder together with all its missing parents.
#include <string>

namespace install {

// Creates the folder named by path and every missing folder above it; true
// when that folder exists on return (also when it existed before). A path that
// ends with a backslash names the folder before it. The parent is the text
// left of the last backslash, found stepping over GBK double-byte characters
// (whose trail byte may be 0x5C); a path without a backslash has no parent and
// is created as given (relative to the current folder). Empty path: false.
// Unlike platform::create_folder_path (which the extraction uses, taking '/'
// too and skipping drive and UNC prefixes), it takes only '\' and tries every
// level down to the first, as the folder pages have always done.
bool MakeFolderPath(const std::string& path);

}  // namespace install
