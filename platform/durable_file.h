#pragma once
// Files written so that they survive a power cut or a killed process: a
// journal whose every line is on the disk before the step it announces is
// taken, and a file put in place of another in one step.
#include <cstdint>
#include <string>

namespace platform {

// A file only ever appended to, each line flushed to the disk.
class AppendOnlyFile {
 public:
  AppendOnlyFile() = default;
  ~AppendOnlyFile();
  AppendOnlyFile(const AppendOnlyFile&) = delete;
  AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;

  // Creates path as a new file (CREATE_NEW: nothing there may be reused; it
  // takes the access list its folder gives), not shared for writing. False,
  // the call traced and its OS error in *os_error when given, otherwise.
  bool create(const std::string& path, uint32_t* os_error = nullptr);
  bool is_open() const { return handle_ != nullptr; }

  // Writes bytes at the end and flushes them (FlushFileBuffers) before it
  // returns. False, traced, when either fails.
  bool append(const std::string& bytes);

  void close();

 private:
  void* handle_ = nullptr;  // HANDLE; nullptr when closed
  std::string path_;
};

// What read_released_file found.
enum class ReleasedRead { kRead, kHeld, kFailed };

// Reads the whole of the file at path once no writer holds it: the file is
// opened for reading and writing, sharing only reading, which Windows refuses
// with a sharing violation while an AppendOnlyFile has it open, in this
// process or another (the journal of a run still under way). kHeld then,
// nothing read; kFailed, the call traced, when it cannot be opened or read
// otherwise; kRead with the bytes in *bytes.
ReleasedRead read_released_file(const std::string& path, std::string* bytes);

// Moves the file at from over to on the same volume in one step, replacing
// a file there, the move written through to the disk (MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). False, traced, with the
// OS error in *os_error when given, when it cannot be done.
bool replace_file_in_one_step(const std::string& from, const std::string& to, uint32_t* os_error = nullptr);

}  // namespace platform
