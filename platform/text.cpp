#include "platform/text.h"

namespace platform {

static bool is_gbk_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

std::string remove_all_spaces(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (is_gbk_lead(c) && i + 1 < text.size()) {
      if (!(c == 0xA1 && static_cast<unsigned char>(text[i + 1]) == 0xA1)) out.append(text, i, 2);
      i += 2;
      continue;
    }
    if (c != 0x20) out.push_back(static_cast<char>(c));
    ++i;
  }
  return out;
}

}  // namespace platform
