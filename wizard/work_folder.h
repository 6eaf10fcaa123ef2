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

}  // namespace wizard
