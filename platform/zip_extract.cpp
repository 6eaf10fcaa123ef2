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
// place, relative to its folders held open since their check
// (inside_folder.h): nothing is written through a link laid in the
// destination, before the run or between two entries.
class Win32UnpackFiles : public zip::UnpackFiles {
 public:
  explicit Win32UnpackFiles(const std::string& archive, const std::string& destination = std::string(),
                            HeldFolders* folders = nullptr, ExtractWatcher* watcher = nullptr)
      : watcher_(watcher), folders_(folders), archive_path_(archive), destination_(destination) {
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

  // A folder whose parent is held already costs one relative open; every
  // level not held yet is opened (made when missing) and checked once, and
  // held from then on (HeldFolders traces the level it stopped at).
  bool make_folders(const std::string& folder) override {
    if (watcher_ && !folder_exists(folder) && !watcher_->before_folder(folder)) return refused();
    void* handle = nullptr;
    return folders_->folder(relative(folder), true, &handle, &os_error_) == LevelCheck::kInside;
  }

  // Made relative to its held folder, so no link laid on the way since the
  // folder's check is followed, and nothing that stands at its name is
  // opened (a link there included).
  Created create_new_file(const std::string& path) override {
    out_path_ = path;
    void* parent = folder_above(path);
    if (!parent) return Created::kFailed;
    // A watched run creates only where nothing stands, announced first.
    if (watcher_) {
      if (GetFileAttributesW(wide_name(folders_->place(relative(path))).c_str()) != INVALID_FILE_ATTRIBUTES)
        return Created::kExists;
      if (!watcher_->before_new_file(path)) {
        refused();
        return Created::kFailed;
      }
    }
    out_ = create_file_in(parent, leaf_of(path));
    if (out_ != INVALID_HANDLE_VALUE) return Created::kCreated;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return Created::kExists;
    noted(false, "NtCreateFile", path);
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

  // A rename within the held folder, both names looked up relative to it.
  bool replace_file(const std::string& from, const std::string& to) override {
    void* parent = folder_above(to);
    if (!parent) return false;
    // A watched run keeps the file it replaces: it is moved aside first.
    if (watcher_ && !watcher_->before_replace(to)) return refused();
    const std::string from_name = leaf_of(from), to_name = leaf_of(to);
    auto move = [&] { return rename_in(parent, from_name, to_name); };
    if (!move()) {
      // A read-only file is not replaced; clear its attributes and try again
      // (only then, so the common case costs one call). The new file was just
      // written: a scanner holding either is waited out (transient_retry.h).
      if (GetLastError() == ERROR_ACCESS_DENIED) clear_attributes_in(parent, to_name);
      if (!noted(retry_transient("NtSetInformationFile", to, true, move), "NtSetInformationFile", to)) return false;
    }
    return true;
  }

  // Only in a held folder (a temporary file of this extraction).
  void delete_file(const std::string& path) override {
    void* parent = nullptr;
    if (folders_->folder(parent_of(relative(path)), false, &parent) == LevelCheck::kInside)
      delete_in(parent, leaf_of(path));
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

  // The last level of a path (the name after its last separator).
  static std::string leaf_of(const std::string& path) {
    const size_t last = last_backslash_position(path, gbk_lead_bytes());
    return last == std::string::npos ? path : path.substr(last + 1);
  }

  // The held folder of a file of the destination (held already in the
  // common case; none made: the archive carries its folder entries), or
  // nullptr with the error kept and traced.
  void* folder_above(const std::string& path) {
    void* parent = nullptr;
    const LevelCheck check = folders_->folder(parent_of(relative(path)), false, &parent, &os_error_);
    if (check == LevelCheck::kMissing) trace_os_failure("NtCreateFile", path, os_error_);
    return check == LevelCheck::kInside ? parent : nullptr;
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
  HeldFolders* folders_ = nullptr;  // the destination's, held (not for a listing)
  HANDLE archive_ = INVALID_HANDLE_VALUE;
  HANDLE out_ = INVALID_HANDLE_VALUE;
  int64_t size_ = -1;
  uint64_t position_ = 0;
  std::vector<uint8_t> window_;  // archive bytes from window_start_ on
  uint64_t window_start_ = 0;
  uint32_t os_error_ = 0;
  std::string archive_path_;
  std::string destination_;  // as given, ending with a backslash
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
  // Everything is written below the destination's real place, relative to
  // its folders held until the end of the extraction.
  HeldFolders folders;
  if (!folders.hold_root(dest)) {  // traced there
    failure_os_error_ = GetLastError();
    fire(0);
    return 0;
  }
  Win32UnpackFiles files(archive, dest, &folders, watcher_);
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
