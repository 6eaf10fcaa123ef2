#include "platform/zip_extract.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/lead_bytes.h"
#include "platform/files.h"
#include "platform/inside_folder.h"
#include "platform/os_error.h"
#include "platform/text.h"
#include "platform/transient_retry.h"
#include "platform/wide_text.h"
#include "platform/zip_unpack.h"

namespace platform {

namespace {

// The extraction's file calls on Win32: the archive read through one handle
// that remembers its position and a read-ahead window, one output file at a
// time. Paths under destination are written at the same names below its real
// place real_root, each folder level checked on the way (inside_folder.h) and
// each file made checked through its handle: nothing is written through a
// link laid in the destination, before the run or between two entries.
class Win32UnpackFiles : public zip::UnpackFiles {
 public:
  explicit Win32UnpackFiles(const std::string& archive, const std::string& destination = std::string(),
                            const std::string& real_root = std::string(), ExtractWatcher* watcher = nullptr)
      : watcher_(watcher), archive_path_(archive), destination_(destination), real_root_(real_root) {
    archive_ = CreateFileW(wide_name(archive).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    LARGE_INTEGER size;
    if (archive_ != INVALID_HANDLE_VALUE && GetFileSizeEx(archive_, &size)) size_ = size.QuadPart;
  }
  ~Win32UnpackFiles() override {
    if (out_ != INVALID_HANDLE_VALUE) CloseHandle(out_);
    if (archive_ != INVALID_HANDLE_VALUE) CloseHandle(archive_);
  }
  Win32UnpackFiles(const Win32UnpackFiles&) = delete;
  Win32UnpackFiles& operator=(const Win32UnpackFiles&) = delete;

  // The archive's size in bytes; -1 when it could not be opened.
  int64_t size() const { return archive_ != INVALID_HANDLE_VALUE ? size_ : -1; }

  // The OS error of the latest file call that failed; 0 when none did, so a
  // stop with 0 was the archive's data.
  uint32_t os_error() const { return os_error_; }

  // Served from a read-ahead window of kWindowSize bytes where it can be: an
  // entry's header and small data, and the next entries', cost no call of
  // their own. Reads of a whole window or more go straight to the file.
  bool read_archive(uint64_t offset, void* data, uint32_t count) override {
    if (size_ < 0 || offset > static_cast<uint64_t>(size_) || count > static_cast<uint64_t>(size_) - offset)
      return false;
    if (count >= kWindowSize) return noted(read_file(offset, data, count), "ReadFile", archive_path_);
    if (offset < window_start_ || offset + count > window_start_ + window_.size()) {
      const uint64_t left = static_cast<uint64_t>(size_) - offset;
      window_.resize(left < kWindowSize ? static_cast<size_t>(left) : kWindowSize);
      if (!read_file(offset, window_.data(), static_cast<uint32_t>(window_.size()))) {
        noted(false, "ReadFile", archive_path_);
        window_.clear();
        return false;
      }
      window_start_ = offset;
    }
    std::memcpy(data, window_.data() + (offset - window_start_), count);
    return true;
  }

  // A folder that can be made in one call (its parent exists), or that is
  // there already, costs one or two; otherwise every missing level is made.
  // Every level is checked going down from the real place, the missing ones
  // made (walk_levels_inside traces the level it stopped at).
  bool make_folders(const std::string& folder) override {
    walked_.clear();
    if (watcher_ && !folder_exists(folder) && !watcher_->before_folder(folder)) return refused();
    if (walk_levels_inside(real_root_, relative(folder), true, nullptr, &os_error_) != LevelCheck::kInside) return false;
    walked_ = parent_of(relative(folder) + "x");
    return true;
  }

  // The folders above a new file are walked unless they are the ones the
  // latest folder entry or file walked (the common case: a folder's files
  // follow its entry). A level swapped for a link since is still caught:
  // the file made through it lies elsewhere, which its handle tells, and it
  // is deleted through that handle before a byte is written.
  Created create_new_file(const std::string& path) override {
    out_path_ = path;
    if (parent_of(relative(path)) != walked_ || walked_.empty()) {
      walked_.clear();
      if (!folders_above_inside(path)) return Created::kFailed;
      walked_ = parent_of(relative(path));
    }
    const std::string place = place_below(real_root_, relative(path));
    // A watched run creates only where nothing stands, announced first.
    if (watcher_) {
      if (GetFileAttributesW(wide_name(place).c_str()) != INVALID_FILE_ATTRIBUTES) return Created::kExists;
      if (!watcher_->before_new_file(path)) {
        refused();
        return Created::kFailed;
      }
    }
    // DELETE: a file that turns out to lie elsewhere goes through this handle.
    out_ = CreateFileW(wide_name(place).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (out_ != INVALID_HANDLE_VALUE) {
      if (handle_lies_at(out_, place)) return Created::kCreated;
      os_error_ = ERROR_ACCESS_DENIED;
      FILE_DISPOSITION_INFO disposition = {TRUE};
      SetFileInformationByHandle(out_, FileDispositionInfo, &disposition, sizeof disposition);
      CloseHandle(out_);
      out_ = INVALID_HANDLE_VALUE;
      return Created::kFailed;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return Created::kExists;
    noted(false, "CreateFileW", path);
    return Created::kFailed;
  }

  bool write_file(const void* data, uint32_t count) override {
    DWORD wrote = 0;
    return noted(WriteFile(out_, data, count, &wrote, nullptr) && wrote == count, "WriteFile", out_path_);
  }

  bool close_file(bool set_times, uint16_t dos_date, uint16_t dos_time) override {
    FILETIME local, utc;
    if (set_times && DosDateTimeToFileTime(dos_date, dos_time, &local) && LocalFileTimeToFileTime(&local, &utc))
      SetFileTime(out_, &utc, &utc, &utc);
    const bool closed = noted(CloseHandle(out_) != FALSE, "CloseHandle", out_path_);
    out_ = INVALID_HANDLE_VALUE;
    return closed;
  }

  // The folders are checked again just before the move, and the moved file
  // through its handle afterwards.
  bool replace_file(const std::string& from, const std::string& to) override {
    if (!folders_above_inside(to)) return false;
    const std::string place = place_below(real_root_, relative(to));
    const std::wstring wide_from = wide_name(place_below(real_root_, relative(from))), wide_to = wide_name(place);
    // A watched run keeps the file it replaces: it is moved aside first.
    if (watcher_ && !watcher_->before_replace(to)) return refused();
    auto move = [&] { return MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE; };
    if (!move()) {
      // A read-only file is not replaced; clear its attributes and try again
      // (only then, so the common case costs one call). The new file was just
      // written: a scanner holding either is waited out (transient_retry.h).
      if (GetLastError() == ERROR_ACCESS_DENIED) SetFileAttributesW(wide_to.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!noted(retry_transient("MoveFileExW", to, true, move), "MoveFileExW", to)) return false;
    }
    return lies_where_named(place);
  }

  // Only below checked folders (a temporary file of this extraction).
  void delete_file(const std::string& path) override {
    if (walk_levels_inside(real_root_, parent_of(relative(path)), false) == LevelCheck::kInside)
      DeleteFileW(wide_name(place_below(real_root_, relative(path))).c_str());
  }

 private:
  static constexpr uint32_t kWindowSize = 256 * 1024;

  // The watcher refused a step: its OS error is the extraction's. False.
  bool refused() {
    os_error_ = GetLastError();
    return false;
  }

  // path below destination_, as the part after it.
  std::string relative(const std::string& path) const {
    return path.compare(0, destination_.size(), destination_) == 0 ? path.substr(destination_.size()) : path;
  }

  // The folder part of a relative name ("" for a name directly inside).
  static std::string parent_of(const std::string& name) {
    const size_t last = last_backslash_position(name, gbk_lead_bytes());
    return last == std::string::npos ? std::string() : name.substr(0, last);
  }

  // The levels above a file of the destination, checked (none made: the
  // archive carries its folder entries).
  bool folders_above_inside(const std::string& path) {
    std::string level;
    const LevelCheck check = walk_levels_inside(real_root_, parent_of(relative(path)), false, &level, &os_error_);
    if (check == LevelCheck::kMissing) trace_os_failure("CreateFileW", path, os_error_);
    return check == LevelCheck::kInside;
  }

  // Opens place as itself and checks through the handle that it lies there.
  bool lies_where_named(const std::string& place) {
    HANDLE h = CreateFileW(wide_name(place).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return noted(false, "CreateFileW", place);
    const bool there = handle_lies_at(h, place);
    CloseHandle(h);
    if (!there) os_error_ = ERROR_ACCESS_DENIED;
    return there;
  }

  // Passes ok through; on false keeps the calling thread's OS error and
  // traces the call with what it was about.
  bool noted(bool ok, const char* call, const std::string& subject) {
    if (!ok) {
      os_error_ = GetLastError();
      trace_os_failure(call, subject, os_error_);
    }
    return ok;
  }

  // Reads exactly count bytes of the archive at offset, seeking only when the
  // file's position is elsewhere.
  bool read_file(uint64_t offset, void* data, uint32_t count) {
    if (offset != position_) {
      LARGE_INTEGER pos;
      pos.QuadPart = static_cast<LONGLONG>(offset);
      if (!SetFilePointerEx(archive_, pos, nullptr, FILE_BEGIN)) return false;
      position_ = offset;
    }
    DWORD got = 0;
    const bool ok = ReadFile(archive_, data, count, &got, nullptr) && got == count;
    position_ = ok ? offset + count : kUnknownPosition;
    return ok;
  }

  static constexpr uint64_t kUnknownPosition = ~static_cast<uint64_t>(0);
  ExtractWatcher* watcher_ = nullptr;
  HANDLE archive_ = INVALID_HANDLE_VALUE;
  HANDLE out_ = INVALID_HANDLE_VALUE;
  int64_t size_ = -1;
  uint64_t position_ = 0;
  std::vector<uint8_t> window_;  // archive bytes from window_start_ on
  uint64_t window_start_ = 0;
  uint32_t os_error_ = 0;
  std::string archive_path_;
  std::string destination_;  // as given, ending with a backslash
  std::string real_root_;    // its real place (real_folder_place)
  std::string walked_;       // the relative folder walked last ("" none)
  std::string out_path_;  // the file create_new_file last made
};

}  // namespace

int ZipComponent::extract(const std::string& archive, const std::string& destination) {
  current_name_.clear();
  current_kept_ = next_kept_ = false;
  failure_os_error_ = 0;
  if (archive.empty() || destination.empty()) return -1;
  if (GetFileAttributesW(wide_name(archive).c_str()) == INVALID_FILE_ATTRIBUTES) {
    failure_os_error_ = GetLastError();
    trace_os_failure("GetFileAttributesW", archive, failure_os_error_);
    return -1;
  }

  const LeadBytes& rule = gbk_lead_bytes();
  std::string dest = destination;
  if (last_backslash_position(dest, rule) != dest.size() - 1) dest.push_back('\\');

  if (!create_folder_path(dest)) {  // traced there
    failure_os_error_ = GetLastError();
    fire(0);
    return 0;
  }
  // Everything is written below the destination's real place, level by level.
  const std::string real_root = real_folder_place(dest);
  if (real_root.empty()) {  // traced there
    failure_os_error_ = GetLastError();
    fire(0);
    return 0;
  }
  Win32UnpackFiles files(archive, dest, real_root, watcher_);
  zip::EndOfCentralDirectory end;
  std::vector<zip::CentralEntry> entries;
  if (files.size() < 0 || !zip::read_directory(files, static_cast<uint64_t>(files.size()), &end, &entries)) {
    failure_os_error_ = files.size() < 0 ? GetLastError() : files.os_error();
    if (files.size() < 0) trace_os_failure("CreateFileW", archive, failure_os_error_);
    else if (failure_os_error_ == 0) trace_failure("解压", archive, "不是 ZIP 文件，或其目录有误");
    fire(0);
    return 0;
  }
  zip::UnpackFault fault;
  // Asked only about a target that is there; the answer is the next event's.
  auto keep = [this](const std::string& target, const zip::CentralEntry& entry) {
    next_kept_ = keep_(target, entry.uncompressed_size, entry.crc32);
    return next_kept_;
  };
  const bool ok = zip::unpack_entries(files, end, static_cast<uint64_t>(files.size()), entries, dest, rule,
                                      [this](const std::string& target, size_t i, size_t n) {
                                        current_name_ = target;
                                        current_kept_ = next_kept_;
                                        next_kept_ = false;
                                        fire(static_cast<int>(100 * static_cast<int64_t>(i) / static_cast<int64_t>(n)));
                                      },
                                      &fault, keep_ ? zip::KeepTarget(keep) : zip::KeepTarget());
  if (!ok) {
    failure_os_error_ = fault.cause ? 0 : files.os_error();
    // A failed file call traced itself with its path; a fault of the data is
    // told here with the entry it was found in.
    if (fault.cause)
      trace_failure("解压", fault.entry.empty() ? archive : archive + " 中的条目 " + fault.entry, fault.cause);
  }
  fire(100);
  return ok ? 1 : 0;
}

bool list_archive(const std::string& path, std::vector<zip::CentralEntry>* out) {
  if (path.empty() || !out) return false;
  Win32UnpackFiles files(path);
  zip::EndOfCentralDirectory end;
  return files.size() >= 0 && zip::read_directory(files, static_cast<uint64_t>(files.size()), &end, out);
}

}  // namespace platform
