#include "platform/command_line.h"

namespace platform {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> split_command_line(const std::string& line, QuoteRule rule, const LeadBytes& rule_bytes) {
  std::vector<std::string> args;
  if (line.empty()) return args;
  const size_t n = line.size();
  size_t i = 0;

  // The program's name: no backslash rule, no doubled quotes.
  std::string program;
  if (line[0] == '"') {
    for (i = 1; i < n && line[i] != '"'; ++i) program.push_back(line[i]);
    if (i < n) ++i;  // the closing quote
  } else {
    while (i < n && !is_blank(line[i])) program.push_back(line[i++]);
  }
  args.push_back(program);

  while (i < n && is_blank(line[i])) ++i;
  if (i >= n) return args;

  std::string current;
  int quotes = 0;       // 0 outside a quoted part; 1 inside
  size_t backslashes = 0;  // length of the run of backslashes just copied
  while (i < n) {
    const char c = line[i];
    if (is_blank(c) && quotes == 0) {
      args.push_back(current);
      current.clear();
      backslashes = 0;
      while (i < n && is_blank(line[i])) ++i;
      if (i >= n) return args;
    } else if (c == '\\') {
      current.push_back(c);
      ++backslashes;
      ++i;
    } else if (c == '"') {
      if (rule == QuoteRule::kPaths) {
        quotes = quotes ? 0 : 1;
        ++i;
        backslashes = 0;
        continue;
      }
      if (backslashes % 2 == 0) {
        // Half the backslashes stay; the quote opens or closes.
        current.resize(current.size() - backslashes / 2);
        ++quotes;
      } else {
        // Half the backslashes stay, the last one made the quote literal.
        current.resize(current.size() - backslashes / 2 - 1);
        current.push_back('"');
      }
      ++i;
      backslashes = 0;
      // A run of quotes: counting the opening one, each third is literal.
      while (i < n && line[i] == '"') {
        if (++quotes == 3) {
          current.push_back('"');
          quotes = 0;
        }
        ++i;
      }
      if (quotes == 2) quotes = 0;
    } else {
      current.push_back(c);
      backslashes = 0;
      ++i;
      if (rule_bytes.is_lead(static_cast<unsigned char>(c)) && i < n) current.push_back(line[i++]);
    }
  }
  args.push_back(current);
  return args;
}

std::vector<std::string> option_arguments(const std::string& line, const LeadBytes& rule_bytes) {
  std::vector<std::string> args = split_command_line(line, QuoteRule::kWindows, rule_bytes);
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i].find('"') != std::string::npos) {
      args = split_command_line(line, QuoteRule::kPaths, rule_bytes);
      break;
    }
  }
  if (!args.empty()) args.erase(args.begin());
  return args;
}

}  // namespace platform
