#include "platform/log_path.h"

#include <windows.h>

#include <vector>

#include "platform/lead_bytes.h"
#include "platform/wide_text.h"

namespace platform {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Positions of the separators that are characters of their own (a 0x5C trail
// byte of a double-byte character is none).
std::vector<size_t> separator_positions(const std::string& path) {
  const LeadBytes& rule = gbk_lead_bytes();
  std::vector<size_t> out;
  for (size_t i = 0; i < path.size();) {
    const size_t length = rule.char_length(path, i);
    if (length == 1 && is_separator(path[i])) out.push_back(i);
    i += length;
  }
  return out;
}

// Where the levels that may be links begin: after "X:\" or "\\server\share\";
// npos for a path of neither form.
size_t first_level(const std::string& path, const std::vector<size_t>& separators) {
  if (path.size() >= 3 && is_letter(path[0]) && path[1] == ':' && is_separator(path[2])) return 3;
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]) && separators.size() >= 4 &&
      separators[2] > 2 && separators[3] > separators[2] + 1)
    return separators[3] + 1;
  return std::string::npos;
}

}  // namespace

std::string log_path_text_problem(const std::string& path) {
  if (path.size() >= 4 && is_separator(path[0]) && (is_separator(path[1]) || path[1] == '?') &&
      (path[2] == '.' || path[2] == '?') && is_separator(path[3]))
    return "设备路径（\\\\.\\、\\\\?\\）不能作为日志文件";
  // On a share a link is followed by the server, where no check of this
  // machine reaches.
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]))
    return "网络路径（\\\\server\\share\\）不能作为日志文件";
  const std::vector<size_t> separators = separator_positions(path);
  const size_t first = first_level(path, separators);
  if (first == std::string::npos || first >= path.size())
    return "日志文件须为完整路径（如 C:\\Windows\\Logs\\setup.log），不能是相对路径";
  // Each component after the root: none may be "." or "..", nor empty
  // (a doubled separator), and the last must name a file.
  size_t start = first;
  for (size_t k = 0; k <= separators.size(); ++k) {
    const size_t end = k < separators.size() ? separators[k] : path.size();
    if (end < first) continue;
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part.find_first_not_of(". ") == std::string::npos)
      return "日志文件的路径不能含空的、. 或 .. 的部分";
    start = end + 1;
  }
  return std::string();
}

std::string log_path_problem(const std::string& path) {
  const std::string text_problem = log_path_text_problem(path);
  if (!text_problem.empty()) return text_problem;
  const std::vector<size_t> separators = separator_positions(path);
  const size_t first = first_level(path, separators);
  std::vector<size_t> ends;
  for (size_t s : separators)
    if (s > first) ends.push_back(s);
  ends.push_back(path.size());
  for (size_t end : ends) {
    const std::string level = path.substr(0, end);
    const DWORD attributes = GetFileAttributesW(wide_name(level).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) break;  // missing: nothing further can be a link yet
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return "日志文件的路径经过链接或连接点：" + level;
  }
  return std::string();
}

}  // namespace platform
