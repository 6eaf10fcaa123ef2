#include "install/path_rules.h"

#include <algorithm>
#include <vector>

#include "platform/lead_bytes.h"
#include "platform/zip_format.h"

namespace install {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }
// Windows splits an ANSI path by the system's double-byte rule (GBK on a
// Chinese system): a trail byte 0x5C is no separator there.
bool is_lead(unsigned char c) { return platform::gbk_lead_bytes().is_lead(c); }

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Splits text into its components, separators being '\' or '/' characters of
// their own; empty components are dropped.
std::vector<std::string> components(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (is_lead(c) && i + 1 < text.size()) {
      current.append(text, i, 2);
      i += 2;
      continue;
    }
    if (is_separator(text[i])) {
      if (!current.empty()) out.push_back(current);
      current.clear();
    } else {
      current.push_back(text[i]);
    }
    ++i;
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

// The last character of text when it is a single-byte one, else 0 (a
// component that ends with a double-byte character never ends in '.' or ' ').
char last_single_byte(const std::string& text) {
  char last = 0;
  for (size_t i = 0; i < text.size();) {
    if (is_lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
      last = 0;
      i += 2;
    } else {
      last = text[i];
      ++i;
    }
  }
  return last;
}

}  // namespace

std::string canonical_path(const std::string& path) {
  if (path.size() < 3 || !is_drive_letter(path[0]) || path[1] != ':' || !is_separator(path[2])) return "";
  std::string rest;
  for (const std::string& component : components(path.substr(3))) {
    const char last = last_single_byte(component);
    if (last == '.' || last == ' ') return "";  // ".", "..", "name." and "name " alike
    if (!rest.empty()) rest.push_back('\\');
    rest += component;
  }
  if (!rest.empty() && !platform::zip::is_safe_entry_name(rest, platform::gbk_lead_bytes())) return "";
  return std::string(1, upper(path[0])) + ":\\" + rest;
}

std::string comparison_key(const std::string& canonical) {
  std::string key = canonical;
  for (size_t i = 0; i < key.size();) {
    if (is_lead(static_cast<unsigned char>(key[i])) && i + 1 < key.size()) {
      i += 2;
      continue;
    }
    key[i] = upper(key[i]);
    ++i;
  }
  return key;
}

bool is_inside(const std::string& path, const std::string& folder) {
  const std::string p = canonical_path(path);
  const std::string f = canonical_path(folder);
  if (p.empty() || f.empty() || p[0] != f[0]) return false;
  // Whole components, not bytes: a folder ending in a lone lead byte must not
  // take the next path's double-byte character for its own plus a separator.
  const std::vector<std::string> pc = components(comparison_key(p).substr(3));
  const std::vector<std::string> fc = components(comparison_key(f).substr(3));
  return pc.size() > fc.size() && std::equal(fc.begin(), fc.end(), pc.begin());
}

bool same_path(const std::string& a, const std::string& b) {
  const std::string ca = canonical_path(a);
  const std::string cb = canonical_path(b);
  return !ca.empty() && !cb.empty() && comparison_key(ca) == comparison_key(cb);
}

std::string parent_path(const std::string& canonical) {
  if (canonical.size() <= 3) return "";
  size_t cut = std::string::npos;
  for (size_t i = 3; i < canonical.size();) {
    if (is_lead(static_cast<unsigned char>(canonical[i])) && i + 1 < canonical.size()) {
      i += 2;
      continue;
    }
    if (canonical[i] == '\\') cut = i;
    ++i;
  }
  return cut == std::string::npos ? canonical.substr(0, 3) : canonical.substr(0, cut);
}

}  // namespace install
