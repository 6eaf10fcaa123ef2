/*
 * Backs the table engine's file calls with the entries of one static map: a handle is a pointer to
 * a File there, so every TableFile on a path shares its bytes and length. Pointers into a std::map
 * stay valid as other paths are added. Reads fill the region past the written bytes with zeros,
 * writes grow both bytes and length up to kWriteLimit, locks are granted to any open handle, and
 * the clock and date calls return fixed values.
 */
#include "tests/fuzz/memory_table_file.h"

#include <algorithm>
#include <cstring>

#include "platform/lead_bytes.h"
#include "platform/table_file.h"

namespace memory_files {

std::map<std::string, File>& all() {
  static std::map<std::string, File> files;
  return files;
}

}  // namespace memory_files

namespace platform {

namespace {
memory_files::File* F(void* h) { return static_cast<memory_files::File*>(h); }
}  // namespace

TableFile::~TableFile() { Close(); }
TableFile::TableFile(TableFile&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
TableFile& TableFile::operator=(TableFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

bool TableFile::CreateExclusive(const std::string& path) {
  Close();
  memory_files::File& f = memory_files::all()[path];
  f = memory_files::File();
  // Creates the entry or empties an existing one, then always succeeds.
  handle_ = &f;
  return true;
}

bool TableFile::OpenShared(const std::string& path) {
  Close();
  auto it = memory_files::all().find(path);
  // Unlike CreateExclusive, this never adds an entry, so an unknown path fails to open.
  if (it == memory_files::all().end()) return false;
  handle_ = &it->second;
  return true;
}

void TableFile::Close() { handle_ = nullptr; }
bool TableFile::is_open() const { return handle_ != nullptr; }

int64_t TableFile::ReadAt(int64_t offset, void* data, uint32_t size) {
  memory_files::File* f = F(handle_);
  if (!f || offset < 0) return -1;
  if (offset >= f->length) return 0;
  const int64_t n = std::min<int64_t>(size, f->length - offset);
  char* out = static_cast<char*>(data);
  std::memset(out, 0, static_cast<size_t>(n));
  const int64_t have = static_cast<int64_t>(f->bytes.size());
  // Copies only the written part: with 40 bytes held, length 100, a 20-byte read at offset 30
  // copies 10 bytes, leaves 10 zeros and returns 20.
  if (offset < have) std::memcpy(out, f->bytes.data() + offset, static_cast<size_t>(std::min(n, have - offset)));
  return n;
}

bool TableFile::WriteAt(int64_t offset, const void* data, uint32_t size) {
  memory_files::File* f = F(handle_);
  // A write ending past the limit is refused whole, leaving the file unchanged.
  if (!f || offset < 0 || offset + size > memory_files::kWriteLimit) return false;
  const size_t end = static_cast<size_t>(offset) + size;
  if (f->bytes.size() < end) f->bytes.resize(end, '\0');
  std::memcpy(&f->bytes[static_cast<size_t>(offset)], data, size);
  f->length = std::max<int64_t>(f->length, static_cast<int64_t>(end));
  return true;
}

int64_t TableFile::Size() { return handle_ ? F(handle_)->length : -1; }

bool TableFile::SetLength(int64_t length) {
  memory_files::File* f = F(handle_);
  if (!f || length < 0) return false;
  // Only shrinking cuts the held bytes; growing just extends the zero region.
  if (static_cast<int64_t>(f->bytes.size()) > length) f->bytes.resize(static_cast<size_t>(length));
  f->length = length;
  return true;
}

// One handle at a time in the fuzz target: every lock is granted.
LockResult TableFile::TryLock(int64_t, int64_t) { return handle_ ? LockResult::kLocked : LockResult::kFailed; }
bool TableFile::Unlock(int64_t, int64_t) { return handle_ != nullptr; }

std::string FullPathName(const std::string& path) { return path; }
void SleepMilliseconds(unsigned) {}
// Deadlines matter only after a lock conflict, and every lock is granted here.
uint64_t MillisecondsSinceStart() { return 0; }
double LocalTimeAsOleDate() { return 45000.5; }
std::string OleDateText(double) { return "2023-03-15 12:00:00"; }

}  // namespace platform
