#include "wizard/work_folder.h"

#include "platform/crypto.h"
#include "platform/files.h"
#include "platform/private_folder.h"
#include "platform/random.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace wizard {

const char kWorkFolderKey[] = "OP7K2M9QX4R8TZ";
static_assert(sizeof kWorkFolderKey - 1 == 14, "the work folder key has 14 characters");

namespace {
constexpr int32_t kDrawMin = 10000000;
constexpr int32_t kDrawMax = 99999999;
// rand() yields at most 32,768 distinct numbers in the range; far fewer taken
// names than that are ever expected, so this bound is only a guard.
constexpr int kMaxDraws = 4096;
}  // namespace

std::string work_folder_name(int32_t n, const std::string& key) {
  std::string cipher = platform::aes_encrypt(platform::to_bytes(n), platform::to_bytes(key));
  if (cipher.empty()) return std::string();
  std::string digest = platform::md5_digest(cipher);
  if (digest.size() != 32) return std::string();
  return platform::text_left(digest, 6);
}

std::string draw_work_folder(const std::string& temp_folder, const std::string& key,
                             const std::function<bool(const std::string&)>& exists) {
  for (int attempt = 0; attempt < kMaxDraws; ++attempt) {
    std::string name = work_folder_name(platform::random_number(kDrawMin, kDrawMax), key);
    if (name.empty()) return std::string();
    if (!exists(temp_folder + name)) return temp_folder + name + "\\";
  }
  return std::string();
}

std::string derive_work_folder() {
  platform::set_random_seed();
  std::string temp = platform::get_special_folder(platform::kFolderTemporary);
  return draw_work_folder(temp, kWorkFolderKey, [](const std::string& path) { return platform::file_exists(path); });
}

std::string create_drawn_work_folder(const std::string& work_folder, const std::string& key,
                                     const std::function<bool(const std::string&)>& create,
                                     const std::function<bool(const std::string&)>& exists) {
  // temp folder + six characters + "\"
  if (work_folder.size() < 7 || work_folder.back() != '\\') return std::string();
  const std::string temp = work_folder.substr(0, work_folder.size() - 7);
  std::string candidate = work_folder.substr(0, work_folder.size() - 1);
  for (int attempt = 0; attempt < kMaxDraws; ++attempt) {
    if (create(candidate)) return candidate + "\\";
    if (!exists(candidate)) return std::string();  // not a taken name: the folder cannot be made here
    const std::string drawn = draw_work_folder(temp, key, exists);
    if (drawn.empty()) return std::string();
    candidate = drawn.substr(0, drawn.size() - 1);
  }
  return std::string();
}

std::string create_work_folder(const std::string& drawn_work_folder) {
  if (drawn_work_folder.size() > 7) platform::create_folder_path(drawn_work_folder.substr(0, drawn_work_folder.size() - 7));
  return create_drawn_work_folder(
      drawn_work_folder, kWorkFolderKey,
      // Private in the creating call: Administrators and SYSTEM only.
      [](const std::string& path) { return platform::create_private_folder(path); },
      [](const std::string& path) { return platform::file_exists(path); });
}

}  // namespace wizard
