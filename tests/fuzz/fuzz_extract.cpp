// libFuzzer target over the whole extraction (platform/zip_unpack.cpp) with an
// in-memory file system in place of Win32. The first input byte picks the
// code page rule (GBK or single-byte), the rest is the archive. The file
// layer aborts on anything the extraction must never do, judged on its own
// terms rather than by the extraction's checks: touching a path outside the
// destination, or one Windows would take for a device or change (an empty,
// "." or ".." level, a trailing dot or blank, ':' or another refused
// character), reading for one file archive bytes another file's data came
// from (entries sharing data could write without end), writing more than
// the archive can hold, leaving a file behind whose data were not complete,
// or leaving behind a file that is no entry's target (a temporary).
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/zip_unpack.h"

namespace {

namespace zip = platform::zip;

const char kDestination[] = "C:\\dest\\";

[[noreturn]] void fault(const char* what, const std::string& path) {
  std::fprintf(stderr, "extraction fault: %s: ", what);
  for (unsigned char c : path) std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

bool is_device(std::string component) {
  component = component.substr(0, component.find('.'));
  while (!component.empty() && component.back() == ' ') component.pop_back();
  for (char& c : component) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  static const std::set<std::string> names = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (names.count(component)) return true;
  if (component.size() == 4 && (component.compare(0, 3, "COM") == 0 || component.compare(0, 3, "LPT") == 0)) {
    const unsigned char d = static_cast<unsigned char>(component[3]);
    return (d >= '0' && d <= '9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
  }
  return false;
}

// The path below the destination, split the way Windows splits it by rule;
// aborts unless every level is a plain name Windows keeps as it is.
std::vector<std::string> levels_below_destination(const std::string& path, const platform::LeadBytes& rule,
                                                  bool folder) {
  const std::string dest = kDestination;
  if (path.compare(0, dest.size(), dest) != 0) fault("outside the destination", path);
  std::vector<std::string> levels(1);
  for (size_t i = dest.size(); i < path.size();) {
    const size_t n = rule.char_length(path, i);
    if (n == 1 && (path[i] == '\\' || path[i] == '/')) {
      levels.emplace_back();
    } else {
      levels.back().append(path, i, n);
    }
    i += n;
  }
  if (folder && levels.size() > 1 && levels.back().empty()) levels.pop_back();
  for (const std::string& level : levels) {
    if (level.empty()) fault("an empty level", path);
    const unsigned char last = static_cast<unsigned char>(level.back());
    const bool last_single = level.size() == 1 || rule.char_length(level, level.size() - 2) != 2;
    if (last_single && (last == '.' || last == ' ')) fault("a level Windows trims", path);
    if (is_device(level)) fault("a device", path);
    for (size_t i = 0; i < level.size();) {
      const size_t n = rule.char_length(level, i);
      const unsigned char c = static_cast<unsigned char>(level[i]);
      if (n == 1 && (c < 0x20 || std::strchr(":*?<>|\"", c))) fault("a character Windows refuses", path);
      i += n;
    }
  }
  return levels;
}

std::string key(const std::vector<std::string>& levels) {
  std::string k;
  for (const std::string& l : levels) {
    for (char c : l) k += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);  // names match without case
    k += '\\';
  }
  return k;
}

class MemoryFiles : public zip::UnpackFiles {
 public:
  MemoryFiles(const uint8_t* archive, size_t size, const platform::LeadBytes& rule)
      : archive_(archive), size_(size), rule_(rule) {}

  bool read_archive(uint64_t offset, void* data, uint32_t count) override {
    if (offset > size_ || count > size_ - offset) return false;
    if (open_ && count > 0) {
      // Earlier files' data ranges, by start: none may overlap this read.
      auto next = taken_.lower_bound(offset);
      if (next != taken_.end() && next->first < offset + count) fault("data read twice", open_key_);
      if (next != taken_.begin() && std::prev(next)->second > offset) fault("data read twice", open_key_);
      reading_.emplace_back(offset, offset + count);
    }
    if (count) std::memcpy(data, archive_ + offset, count);
    return true;
  }
  bool make_folders(const std::string& folder) override {
    std::vector<std::string> levels = levels_below_destination(folder, rule_, true);
    std::vector<std::string> path;
    for (const std::string& l : levels) {
      path.push_back(l);
      if (files_.count(key(path))) return false;  // a file stands in the way
      folders_.insert(key(path));
    }
    return true;
  }
  Created create_new_file(const std::string& path) override {
    if (open_) fault("a second open file", path);
    std::vector<std::string> levels = levels_below_destination(path, rule_, false);
    const std::string k = key(levels);
    if (files_.count(k) || folders_.count(k)) return Created::kExists;
    levels.pop_back();
    if (!levels.empty() && !folders_.count(key(levels))) return Created::kFailed;  // no parent folder
    files_[k].clear();
    open_key_ = k;
    open_ = true;
    created_.insert(k);
    incomplete_.insert(k);
    return Created::kCreated;
  }
  bool write_file(const void* data, uint32_t count) override {
    if (!open_) fault("a write without an open file", "");
    written_ += count;
    // Deflate expands at most 1032:1; entries whose bytes are their own
    // cannot together write more than that of the archive.
    if (written_ > 1032 * static_cast<uint64_t>(size_) + 1024) fault("more output than the archive holds", "");
    files_[open_key_].append(static_cast<const char*>(data), count);
    return true;
  }
  // set_times is the extraction's word that the data are complete and right.
  bool close_file(bool set_times, uint16_t, uint16_t) override {
    if (!open_) fault("a close without an open file", "");
    open_ = false;
    if (set_times) incomplete_.erase(open_key_);
    for (const auto& range : reading_) taken_[range.first] = std::max(taken_[range.first], range.second);
    reading_.clear();
    return true;
  }
  bool replace_file(const std::string& from, const std::string& to) override {
    const std::string f = key(levels_below_destination(from, rule_, false));
    std::vector<std::string> target = levels_below_destination(to, rule_, false);
    const std::string t = key(target);
    if (!created_.count(f)) fault("a move of a file this extraction did not create", from);
    if (open_) fault("a move of an open file", from);
    if (incomplete_.count(f)) fault("a move of a file whose data are not complete", from);
    if (folders_.count(t)) return false;
    target.pop_back();
    std::vector<std::string> source = levels_below_destination(from, rule_, false);
    source.pop_back();
    if (key(source) != key(target)) fault("a move between folders", to);
    files_[t] = files_[f];
    files_.erase(f);
    created_.erase(f);
    created_.insert(t);
    return true;
  }
  void delete_file(const std::string& path) override {
    const std::string k = key(levels_below_destination(path, rule_, false));
    if (!created_.count(k)) fault("a delete of a file this extraction did not create", path);
    files_.erase(k);
    created_.erase(k);
    incomplete_.erase(k);
  }

  // targets: the keys of the entries' names below the destination. A name
  // may itself look like a temporary one ("x.~0"), so what counts is whether
  // some entry names the file.
  void check_finished(const std::set<std::string>& targets) const {
    if (open_) fault("a file left open", open_key_);
    if (!incomplete_.empty()) fault("a file with incomplete data left behind", *incomplete_.begin());
    for (const std::string& k : created_)
      if (!targets.count(k)) fault("a file that is no entry's target left behind", k);
  }

  // The key of an entry's name below the destination, split by rule at '/'
  // and '\' (no checks: the name may be one the extraction refuses).
  static std::string target_key(const std::string& name, const platform::LeadBytes& rule) {
    std::vector<std::string> levels(1);
    for (size_t i = 0; i < name.size();) {
      const size_t n = rule.char_length(name, i);
      if (n == 1 && (name[i] == '\\' || name[i] == '/')) {
        levels.emplace_back();
      } else {
        levels.back().append(name, i, n);
      }
      i += n;
    }
    return key(levels);
  }

 private:
  const uint8_t* archive_;
  uint64_t size_;
  platform::LeadBytes rule_;
  std::map<std::string, std::string> files_;
  std::set<std::string> folders_;
  std::set<std::string> created_;     // files this extraction made, under their present names
  std::set<std::string> incomplete_;  // of those, the ones not closed as complete
  std::map<uint64_t, uint64_t> taken_;                    // archive ranges earlier files read
  std::vector<std::pair<uint64_t, uint64_t>> reading_;  // ranges the open file has read
  std::string open_key_;
  bool open_ = false;
  uint64_t written_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const platform::LeadBytes rule = (data[0] & 1) ? platform::LeadBytes::single_byte() : platform::LeadBytes::gbk();
  MemoryFiles files(data + 1, size - 1, rule);
  zip::EndOfCentralDirectory end;
  std::vector<zip::CentralEntry> entries;
  if (!zip::read_directory(files, size - 1, &end, &entries)) return 0;
  size_t events = 0;
  zip::unpack_entries(files, end, size - 1, entries, kDestination, rule,
                      [&](const std::string&, size_t index, size_t count) {
                        if (index != events++ || index >= count) fault("events out of order", "");
                      });
  std::set<std::string> targets;
  for (const zip::CentralEntry& e : entries) targets.insert(MemoryFiles::target_key(e.name, rule));
  files.check_finished(targets);
  return 0;
}
