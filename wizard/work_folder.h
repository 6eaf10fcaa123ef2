#pragma once
// The per-run work folder under the user's temporary folder: its name is six
// hexadecimal digits drawn from a clock-seeded random number through the
// digest chain (to-bytes, aes-encrypt under the fixed key, md5-digest).
#include <cstdint>
#include <functional>
#include <string>

namespace wizard {

// The fixed 14-character key (capital letters and digits) used only to draw
// the work folder's name.
extern const char kWorkFolderKey[];

// The six-character name for the drawn number n under key: the first six
// digits of md5_digest(aes_encrypt(to_bytes(n), key)); empty when the digest
// chain fails.
std::string work_folder_name(int32_t n, const std::string& key);

// Draws names with the C library generator as it stands (no seeding) until
// temp_folder + name is not taken by an existing entry (as `exists` tells) and
// returns temp_folder + name + "\". A user's folder that happens to bear a
// drawn name is thus never used, nor later deleted with the work folder.
// Empty when the chain fails or no free name turned up in many draws.
std::string draw_work_folder(const std::string& temp_folder, const std::string& key,
                             const std::function<bool(const std::string&)>& exists);

// The whole derivation at start-up: seeds the generator from the clock, takes
// the temporary folder (kind 11), draws with kWorkFolderKey and checks names
// against the file system. The folder itself is not created.
std::string derive_work_folder();

// Makes the work folder drawn earlier (work_folder, temp folder + six
// characters + "\") so that this run owns it: `create` (one level, failing
// when the name exists) must succeed. When the name has been taken since it
// was drawn (`exists` says so after create failed), another name is drawn and
// created in its place, so a folder this run did not make is never used nor
// later deleted. Returns the created folder with its backslash (work_folder
// itself or its replacement); empty when none could be created (the folder
// above is missing or refuses, or no free name turned up).
std::string create_drawn_work_folder(const std::string& work_folder, const std::string& key,
                                     const std::function<bool(const std::string&)>& create,
                                     const std::function<bool(const std::string&)>& exists);

// create_drawn_work_folder on the file system with kWorkFolderKey, after
// making the temporary folder if it is missing: the work folder this run now
// owns, created with the private access list in the creating call
// (platform::create_private_folder: Administrators and SYSTEM only, nothing
// inherited from a temporary folder every user may write into), or empty
// when none could be made. Call it before anything is written
// to the work folder; only a folder it returned may later be deleted.
std::string create_work_folder(const std::string& drawn_work_folder);

}  // namespace wizard
