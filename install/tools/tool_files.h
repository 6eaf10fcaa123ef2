#pragma once
// File reading and writing the build tools share (they run under Wine at
// build time, never in the setup): files of any size through bounded
// buffers, read at 64-bit offsets, and the finishing rename. A tool's memory
// is then its buffers', whatever the size of the files it handles.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tools {

// The most bytes a tool reads or writes in one piece: 1 MiB, or the
// SETUP_TOOL_BUFFER_BYTES environment variable's number (16 bytes to 16 MiB;
// the tests set a small one so that their archives span many pieces).
inline size_t buffer_size() {
  constexpr size_t kDefault = size_t{1} << 20, kLeast = 16, kMost = size_t{16} << 20;
  const char* text = std::getenv("SETUP_TOOL_BUFFER_BYTES");
  if (!text || !*text) return kDefault;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || value == 0) return kDefault;
  return value < kLeast ? kLeast : value > kMost ? kMost : static_cast<size_t>(value);
}

// A file opened for reading at any offset. Not copyable.
class InFile {
 public:
  InFile() = default;
  InFile(const InFile&) = delete;
  InFile& operator=(const InFile&) = delete;
  ~InFile() { close(); }

  // Opens path and measures it; false when it cannot be opened or measured.
  bool open(const char* path) {
    close();
    file_ = std::fopen(path, "rb");
    if (!file_) return false;
    if (_fseeki64(file_, 0, SEEK_END) != 0) return close(), false;
    const long long length = _ftelli64(file_);
    if (length < 0) return close(), false;
    size_ = static_cast<uint64_t>(length);
    position_ = size_;
    return true;
  }
  void close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }

  // The file's length when it was opened.
  uint64_t size() const { return size_; }

  // Exactly count bytes from offset into out; false when the file ends
  // before them or a read fails.
  bool read_at(uint64_t offset, void* out, size_t count) {
    if (!file_ || offset > size_ || count > size_ - offset) return false;
    if (position_ != offset && _fseeki64(file_, static_cast<long long>(offset), SEEK_SET) != 0) {
      position_ = UINT64_MAX;
      return false;
    }
    const size_t got = count ? std::fread(out, 1, count, file_) : 0;
    position_ = offset + got;
    return got == count;
  }

 private:
  FILE* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t position_ = 0;  // where the next fread starts
};

// A file written from its start, one piece after another. Not copyable.
class OutFile {
 public:
  OutFile() = default;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile() {
    if (file_) std::fclose(file_);
  }

  // Creates (or empties) path; false when it cannot be.
  bool open(const char* path) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path, "wb");
    written_ = 0;
    ok_ = file_ != nullptr;
    return ok_;
  }

  // Appends count bytes; false (and every later call false) when a write
  // fails.
  bool write(const void* data, size_t count) {
    ok_ = ok_ && file_ && (count == 0 || std::fwrite(data, 1, count, file_) == count);
    if (ok_) written_ += count;
    return ok_;
  }

  // Writes count bytes at offset, before the end already written (a header
  // filled in once what follows it is known), and goes back to the end.
  bool write_at(uint64_t offset, const void* data, size_t count) {
    ok_ = ok_ && file_ && offset <= written_ && count <= written_ - offset &&
          _fseeki64(file_, static_cast<long long>(offset), SEEK_SET) == 0 &&
          (count == 0 || std::fwrite(data, 1, count, file_) == count) &&
          _fseeki64(file_, static_cast<long long>(written_), SEEK_SET) == 0;
    return ok_;
  }

  // Bytes appended so far.
  uint64_t written() const { return written_; }

  // Flushes and closes; true when every write and the close succeeded.
  bool close() {
    if (file_ && std::fclose(file_) != 0) ok_ = false;
    file_ = nullptr;
    return ok_;
  }

 private:
  FILE* file_ = nullptr;
  uint64_t written_ = 0;
  bool ok_ = false;
};

// Copies length bytes of in from offset to the end of out through buffer
// (its whole size used per piece); each piece is also handed to
// seen(data, count) when given. False when a read or write fails.
template <typename Seen>
bool copy_range(InFile* in, uint64_t offset, uint64_t length, OutFile* out, std::vector<uint8_t>* buffer, Seen seen) {
  while (length > 0) {
    const size_t piece = length < buffer->size() ? static_cast<size_t>(length) : buffer->size();
    if (!in->read_at(offset, buffer->data(), piece)) return false;
    seen(buffer->data(), piece);
    if (!out->write(buffer->data(), piece)) return false;
    offset += piece;
    length -= piece;
  }
  return true;
}

// Puts the finished file temp in place of path. The C library's rename does
// not replace a file on Windows, so path goes first; false when the rename
// fails.
inline bool replace_with(const std::string& temp, const std::string& path) {
  std::remove(path.c_str());
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace tools
