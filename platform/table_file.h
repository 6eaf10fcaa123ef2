#pragma once
// The file calls the table engine makes, one Win32 call (or two) each, with no
// buffering: what the engine writes is in the operating system when the call
// returns. Failures come back as results, never as exceptions.
//
// Retrying is not done here: TryLock fails at once on a conflict and says so,
// and the engine decides whether to sleep (SleepMilliseconds) and try again.
#include <cstdint>
#include <string>

namespace platform {

// Outcome of a lock attempt.
enum class LockResult {
  kLocked,    // the range is now locked by this handle
  kConflict,  // another handle holds an overlapping lock (sharing or lock violation)
  kFailed,    // any other error
};

// One open file handle, closed when the object goes away. Move-only.
class TableFile {
 public:
  TableFile() = default;
  ~TableFile();
  TableFile(TableFile&& other) noexcept;
  TableFile& operator=(TableFile&& other) noexcept;
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  // Creates the file, replacing any existing one, open for writing only and
  // shared with no one (CREATE_ALWAYS, GENERIC_WRITE, share 0). False if it
  // cannot be created, e.g. because another handle has it open.
  bool CreateExclusive(const std::string& path);

  // Opens an existing file for reading and writing while letting other
  // handles read and write it (OPEN_EXISTING, FILE_SHARE_READ|WRITE).
  bool OpenShared(const std::string& path);

  // Closes the handle (locks it still holds go with it). Safe when not open.
  void Close();

  bool is_open() const;

  // Reads up to size bytes at offset. Returns the number read (short at the
  // end of the file), or -1 on an error.
  int64_t ReadAt(int64_t offset, void* data, uint32_t size);

  // Writes size bytes at offset. True only if all of them were written.
  bool WriteAt(int64_t offset, const void* data, uint32_t size);

  // The file's length in bytes, or -1 on an error.
  int64_t Size();

  // Sets the file's length, cutting off or extending with zeros.
  bool SetLength(int64_t length);

  // Locks length bytes at offset exclusively (LockFileEx with
  // LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY): never waits.
  LockResult TryLock(int64_t offset, int64_t length);

  // Releases a lock taken with exactly this offset and length.
  bool Unlock(int64_t offset, int64_t length);

 private:
  void* handle_ = nullptr;  // HANDLE; nullptr when closed
};

// The absolute form of path by the system's full-path rules; empty when it
// cannot be made or is longer than 259 bytes (MAX_PATH with its terminator).
std::string FullPathName(const std::string& path);

// Suspends the calling thread for ms milliseconds.
void SleepMilliseconds(unsigned ms);

// Milliseconds since the system started (never wraps, never goes back): for
// deadlines.
uint64_t MillisecondsSinceStart();

// The current local time as an OLE Automation date (days since 1899-12-30 in
// the integer part, time of day in the fraction), to the whole second.
double LocalTimeAsOleDate();

// An OLE Automation date as "YYYY-MM-DD hh:mm:ss"; empty when it is out of
// the representable range.
std::string OleDateText(double ole_date);

}  // namespace platform
