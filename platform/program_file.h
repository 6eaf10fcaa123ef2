#pragma once
// Reading the running program's own .exe file: the bytes it carries after its
// image (install/payloads.h) are read from there, never through the image.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// A file opened for reading only; reads name their offset, so threads may
// share one. Not copyable.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // Opens path (a wide, zero-terminated path; an extended-length one for
  // paths of MAX_PATH characters or more) for reading, sharing read and delete access as the
  // loader does with a running program's file, and takes its size. False
  // when CreateFileW or GetFileSizeEx fails, traced with the path.
  bool open(const wchar_t* path);

  // The file's size when it was opened.
  uint64_t size() const { return size_; }

  // The path it was opened by, in the ANSI code page (characters it lacks
  // as '?'), to name the file in a trace.
  const std::string& path_text() const { return path_text_; }

  // Reads exactly count bytes at offset into buffer (ReadFile at an offset).
  // False when reading fails or the file ends before, traced with the path
  // (ERROR_HANDLE_EOF for a short file).
  bool read_at(uint64_t offset, void* buffer, uint32_t count) const;

  // Hands the length bytes at offset to take in pieces of at most 64 KB, in
  // order; take returns false to stop. False when a read fails (traced) or
  // take stopped. The pieces go through one buffer, so reading a payload of
  // many megabytes takes 64 KB of the process's memory.
  bool read_range(uint64_t offset, uint64_t length, const std::function<bool(const uint8_t*, uint32_t)>& take) const;

  // What a copy writes for each piece read: filter gets the pieces in order
  // and hands the bytes to write to write, any number of times; it returns
  // false to stop the copy (and should then have set the last error).
  using Writer = std::function<bool(const uint8_t*, uint32_t)>;
  using PieceFilter = std::function<bool(const uint8_t* data, uint32_t count, const Writer& write)>;

  // Writes the length bytes at offset to a new file at path (CREATE_NEW):
  // anything already there, a file someone laid out in advance or a link,
  // makes it fail (ERROR_FILE_EXISTS) and is neither opened nor changed. With
  // a filter, what it makes of the bytes instead. False when a read or the
  // output file's CreateFileW, WriteFile or CloseHandle fails, traced with
  // its path, the last error the failed call's; or when the filter stopped.
  bool copy_range_to_file(uint64_t offset, uint64_t length, const std::string& path,
                          const PieceFilter& filter = nullptr) const;

 private:
  void* handle_ = nullptr;  // INVALID_HANDLE_VALUE as nullptr: never opened
  uint64_t size_ = 0;
  std::string path_text_;  // the path in the ANSI code page, for traces
};

// Writes size bytes of the caller's to a new file at path, as
// copy_range_to_file writes (CREATE_NEW: anything already there makes it
// fail with ERROR_FILE_EXISTS, untouched). False when the file's CreateFileW,
// WriteFile or CloseHandle fails, traced with its path, the last error the
// failed call's.
bool write_new_file(const std::string& path, const uint8_t* data, size_t size);

// The running program's own file, opened once per process on first use and
// kept open to the end: every later read is of the file the process started
// from, whatever becomes of its name. The path comes from GetModuleFileNameW
// (any length, any characters: the folder's name need not fit the ANSI code
// page). nullptr when it cannot be opened (traced); later calls give the
// same answer.
const ReadOnlyFile* own_program_file();

// The zero-terminated path as CreateFileW takes it at any length, zero-
// terminated: unchanged below MAX_PATH characters or when it already starts
// with "\\?\" or "\\.\"; otherwise "\\?\" before a drive path and "\\?\UNC\"
// in place of a UNC path's "\\". (A vector, not a std::wstring: the shipped
// programs take no string class from the compiled C++ runtime.)
std::vector<wchar_t> extended_length_path(const wchar_t* path);

}  // namespace platform
