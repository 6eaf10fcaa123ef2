#include "platform/zip_extract.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/lead_bytes.h"
#include "platform/files.h"
#include "platform/os_error.h"
#include "platform/text.h"
#include "platform/wide_text.h"
#include "platform/zip_unpack.h"

namespace platform {

namespace {

// The extraction's file calls on Win32: the archive read through one handle
// that remembers its position and a read-ahead window, one output file at a
// time.
class Win32UnpackFiles : public zip::UnpackFiles {
 public:
  explicit Win32UnpackFiles(const std::string& archive, ExtractWatcher* watcher = nullptr)
      : watcher_(watcher), archive_path_(archive) {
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
  bool make_folders(const std::string& folder) override {
    if (watcher_ && !folder_exists(folder) && !watcher_->before_folder(folder)) return refused();
    if (CreateDirectoryW(wide_name(folder).c_str(), nullptr)) return true;
    if (GetLastError() == ERROR_ALREADY_EXISTS && folder_exists(folder)) return true;
    // create_folder_path traces the level that could not be made.
    const bool made = create_folder_path(folder);
    if (!made) os_error_ = GetLastError();
    return made;
  }

  Created create_new_file(const std::string& path) override {
    // A watched run creates only where nothing stands, announced first.
    if (watcher_) {
      if (GetFileAttributesW(wide_name(path).c_str()) != INVALID_FILE_ATTRIBUTES) return Created::kExists;
      if (!watcher_->before_new_file(path)) {
        refused();
        return Created::kFailed;
      }
    }
    out_ = CreateFileW(wide_name(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    out_path_ = path;
    if (out_ != INVALID_HANDLE_VALUE) return Created::kCreated;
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

  bool replace_file(const std::string& from, const std::string& to) override {
    const std::wstring wide_from = wide_name(from), wide_to = wide_name(to);
    // A watched run keeps the file it replaces: it is moved aside first.
    if (watcher_ && !watcher_->before_replace(to)) return refused();
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    // A read-only file is not replaced; clear its attributes and try again
    // (only then, so the common case costs one call).
    if (GetLastError() != ERROR_ACCESS_DENIED || !SetFileAttributesW(wide_to.c_str(), FILE_ATTRIBUTE_NORMAL))
      return noted(false, "MoveFileExW", to);
    return noted(MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE, "MoveFileExW", to);
  }

  void delete_file(const std::string& path) override { DeleteFileW(wide_name(path).c_str()); }

 private:
  static constexpr uint32_t kWindowSize = 256 * 1024;

  // The watcher refused a step: its OS error is the extraction's. False.
  bool refused() {
    os_error_ = GetLastError();
    return false;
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
  Win32UnpackFiles files(archive, watcher_);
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
