/*
 * Compares paths first as text, and resolves both to their real long form only when that fails and
 * canonical_path gives a non-empty text for each.
 */
#include "install/real_paths.h"

#include "install/path_rules.h"
#include "platform/long_path.h"

namespace install {

bool same_real_path(const std::string& a, const std::string& b) {
  if (same_path(a, b)) return true;
  // An empty canonical form for either path answers false without resolving anything.
  if (canonical_path(a).empty() || canonical_path(b).empty()) return false;
  return same_path(platform::real_long_path(a), platform::real_long_path(b));
}

bool really_inside(const std::string& path, const std::string& folder) {
  if (is_inside(path, folder)) return true;
  if (canonical_path(path).empty() || canonical_path(folder).empty()) return false;
  return is_inside(platform::real_long_path(path), platform::real_long_path(folder));
}

}  // namespace install
